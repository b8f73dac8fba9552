// The timed-capture dialog driven as an operator would, on the platform's test clock: the
// series' timing and its request messages for both programs' profiles, the count of pictures
// written as the request window answers and the one message for those not taken, the start
// time offered and the start check, the field ranges, Stop and Cancel during the wait and
// during a series, leaving the dialog whatever its fields hold, and the size estimate.
#include "capture/TimedCaptureDlg.h"
#include "capture/TimedSnapshot.h"
#include "tests/support/Pump.h"

#include "capture/GrabberCallbacks.h"
#include "measure/Units.h"
#include "tests/support/TestEnvironment.h"

#include "platform/win/core/Time.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] const std::filesystem::path g_program =
    mstest::NewProgramDir(mstest::ProgramFiles::None);

constexpr UINT WM_APP_TAKE_PICTURE = 0x8001; // the other program's request

struct Request {
    UINT message;
    ULONGLONG tick;
    TimedSeriesRef series;
};
std::vector<Request> g_requests;
// How the owner answers request `number` (from 1); null: written at once.
std::function<void(size_t number, const TimedSeriesRef& series)> g_answer;
// Requests the owner holds without a frame, let go when the series is over; the series-over
// messages it was sent.
int g_waiting = 0;
std::vector<TimedSeriesRef> g_overs;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP_TIMED_SERIES_OVER) {
        g_overs.push_back(TimedSeriesOf(wp, lp));
        return std::exchange(g_waiting, 0);
    }
    if (msg >= WM_APP) {
        g_requests.push_back({msg, GetTickCount64(), TimedSeriesOf(wp, lp)});
        if (g_answer)
            g_answer(g_requests.size(), g_requests.back().series);
        else
            TellTimedCapture(g_requests.back().series,
                             {TimedPictureAnswer::Written, u"picture.jpg", {}});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// Lets a running worker look at the clock a few more times, for checks that something does
// not happen; without a worker there is nothing to wait for.
void Settle(const CTimedCaptureDlg& dlg) {
    const unsigned long long seen = ms::TestClockReadsElsewhere();
    if (dlg.IsRunning()) {
        EXPECT_TRUE(ms::test::PumpUntil([&] { return ms::TestClockReadsElsewhere() >= seen + 3; }));
    }
    ms::test::Pump();
}

void Press(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The start at minute and second `minute`:`second` of the hour the dialog offers.
void StartAt(HWND dialog, int minute, int second) {
    SetDlgItemInt(dialog, IDC_TC_MINUTE, static_cast<UINT>(minute), FALSE);
    SetDlgItemInt(dialog, IDC_TC_SECOND, static_cast<UINT>(second), FALSE);
}

void FramesLoseTheFocus(HWND dialog) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_TC_FRAMES, EN_KILLFOCUS),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_TC_FRAMES)));
}

int MessageBoxes() {
    int n = 0;
    for (const auto& s : ms::test::ShownLog())
        n += s.kind == ms::test::Shown::MessageBox;
    return n;
}

std::u16string Text(HWND dialog, int id) {
    WCHAR text[256];
    GetDlgItemText(dialog, id, text, 256);
    return text;
}

SYSTEMTIME At(int hour, int minute, int second) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

TimedCaptureProfile OtherProgram() {
    TimedCaptureProfile p;
    p.intervalSeconds = 5;
    p.frameCount = 3;
    p.requestMessage = WM_APP_TAKE_PICTURE;
    p.estimateHundredths = [](int frames) { return 640LL * 480 * 3 * frames * 100 / 1048576; };
    return p;
}

class TimedCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = u"TimedCaptureOwner";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        owner_ = CreateWindow(u"TimedCaptureOwner", u"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        g_requests.clear();
        g_answer = nullptr;
        g_waiting = 0;
        g_overs.clear();
        ms::SetTestClock(At(9, 5, 0), 1000000);
    }
    void TearDown() override {
        ms::ClearTestClock();
        DestroyWindow(owner_);
    }
    ULONGLONG Since() const { return 1000000; }

    HWND owner_ = nullptr;
};

// A series from the current second: the first request at once, the next one interval later,
// and the dialog closes itself one interval after the last.
TEST_F(TimedCaptureTest, SeriesRequestsEachPictureOneIntervalApartAndClosesItself) {
    const struct {
        TimedCaptureProfile profile;
        const char16_t* frames; // null: the profile's default
        std::vector<ULONGLONG> due;
    } cases[] = {
        {TessaryTimedCapture(), u"2", {0, 3000}},
        {OtherProgram(), nullptr, {0, 5000, 10000}},
    };
    for (const auto& c : cases) {
        g_requests.clear();
        ms::SetTestClock(At(9, 5, 0), Since());
        CTimedCaptureDlg dlg(c.profile, owner_);
        bool closedByItself = false;
        ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
            if (c.frames)
                SetDlgItemText(d, IDC_TC_FRAMES, c.frames);
            StartAt(d, 5, 0); // now
            Press(d, IDC_TC_START);
            ASSERT_EQ(Text(d, IDC_TC_START), u"Stop");
            ULONGLONG elapsed = 0;
            for (size_t i = 0; i < c.due.size(); ++i) {
                const ULONGLONG step = c.due[i] - elapsed;
                if (step > 0) {
                    ms::AdvanceTestClock(static_cast<DWORD>(step - 1));
                    Settle(dlg);
                    EXPECT_EQ(g_requests.size(), i) << "picture " << i + 1 << " came early";
                    ms::AdvanceTestClock(1);
                }
                elapsed = c.due[i];
                ASSERT_TRUE(ms::test::PumpUntil([&] { return g_requests.size() == i + 1; }));
                EXPECT_EQ(g_requests[i].message, c.profile.requestMessage);
                EXPECT_EQ(g_requests[i].series.dialog, d);
                EXPECT_EQ(g_requests[i].tick - Since(), c.due[i]);
                ASSERT_TRUE(ms::test::PumpUntil(
                    [&] { return Text(d, IDC_TC_COMPLETED) == std::u16string(1, u'1' + i); }));
            }
            ms::AdvanceTestClock(static_cast<DWORD>(c.due[1] - c.due[0] - 1));
            Settle(dlg);
            EXPECT_EQ(dlg.IsRunning(), 1); // the last interval is waited too
            ms::AdvanceTestClock(1);
            closedByItself = ms::test::PumpUntil([&] { return dlg.IsRunning() == 0; });
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(closedByItself);
        EXPECT_FALSE(ms::test::ShownLog().back().leftOpen);
        EXPECT_EQ(g_requests.size(), c.due.size());
        EXPECT_EQ(MessageBoxes(), 0); // every picture was written
    }
}

// The one message of a series: how many of the pictures answered were taken, then each reason
// with its count and the first file not written with the system's reason; nothing when every
// picture was written.
TEST(TimedSeriesTallyTest, TheMessageCountsThePicturesNotTakenByReason) {
    using A = TimedPictureAnswer;
    const A written{A::Written, u"/p/1.jpg", {}};
    const A none{A::NoPicture, {}, {}};
    const A full{A::NotWritten, u"/p/2.jpg", u"No space left on device"};
    const A readOnly{A::NotWritten, u"/p/3.jpg", u"Permission denied"};
    const A unknown{A::NotWritten, u"/p/4.jpg", {}};
    const std::u16string taken = u"Completed: ";
    const std::u16string noPicture = u"\nNot taken, no picture came from the camera: ";
    const std::u16string notWritten = u"\nNot taken, the file could not be written: ";
    const struct {
        std::vector<A> answers;
        std::u16string message;
        int written;
    } cases[] = {
        {{}, u"", 0},
        {{written, written}, u"", 2},
        {{written, none, written, none}, taken + u"2 / 4" + noPicture + u"2", 2},
        {{full, written, readOnly},
         taken + u"1 / 3" + notWritten + u"2\n/p/2.jpg\nNo space left on device",
         1},
        {{none, readOnly},
         taken + u"0 / 2" + noPicture + u"1" + notWritten + u"1\n/p/3.jpg\nPermission denied",
         0},
        {{unknown}, taken + u"0 / 1" + notWritten + u"1\n/p/4.jpg", 0},
    };
    for (const auto& c : cases) {
        TimedSeriesTally tally;
        for (const A& a : c.answers)
            tally.Add(a);
        EXPECT_EQ(tally.Message(), c.message);
        EXPECT_EQ(tally.Written(), c.written);
        EXPECT_EQ(tally.Answered(), static_cast<int>(c.answers.size()));
    }
}

// "Completed" follows the pictures written, not the requests. A picture without a frame, one
// whose file could not be written and one still waiting for its frame when the last interval
// has passed (let go then, and counted) are said in one message, once the answer of the
// picture still being written has come: the dialog waits for it before it closes itself.
TEST_F(TimedCaptureTest, CompletedCountsThePicturesWrittenAndOneMessageSaysTheOthers) {
    std::vector<TimedSeriesRef> writing;
    g_answer = [&](size_t number, const TimedSeriesRef& series) {
        if (number == 1)
            TellTimedCapture(series, {TimedPictureAnswer::Written, u"/p/1.jpg", {}});
        else if (number == 2)
            TellTimedCapture(series, {TimedPictureAnswer::NoPicture, {}, {}});
        else if (number == 3)
            writing.push_back(series);
        else
            ++g_waiting; // no frame came for it
    };
    CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
    bool closed = false;
    std::u16string completed;
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        SetDlgItemText(d, IDC_TC_FRAMES, u"4");
        StartAt(d, 5, 0);
        Press(d, IDC_TC_START);
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_requests.size() == 1; }));
        EXPECT_EQ(Text(d, IDC_TC_COMPLETED), u"1");
        for (size_t n = 2; n <= 4; ++n) {
            ms::AdvanceTestClock(3000);
            ASSERT_TRUE(ms::test::PumpUntil([&] { return g_requests.size() == n; }));
            EXPECT_EQ(g_requests[n - 1].tick - Since(), (n - 1) * 3000) << n;
            EXPECT_EQ(Text(d, IDC_TC_COMPLETED), u"1") << n;
        }
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_overs.size() == 1; }));
        EXPECT_EQ(g_overs[0].dialog, d);
        EXPECT_EQ(g_overs[0].series, g_requests[0].series.series);
        EXPECT_EQ(g_waiting, 0);
        ms::test::Pump();
        EXPECT_EQ(dlg.IsRunning(), 1);
        EXPECT_EQ(Text(d, IDC_TC_START), u"Stop");
        EXPECT_EQ(MessageBoxes(), 0);
        ASSERT_EQ(writing.size(), 1u);
        EXPECT_TRUE(TellTimedCapture(
            writing[0], {TimedPictureAnswer::NotWritten, u"/p/3.jpg", u"Permission denied"}));
        completed = Text(d, IDC_TC_COMPLETED);
        closed = ms::test::PumpUntil([&] { return dlg.IsRunning() == 0; });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(closed);
    EXPECT_EQ(completed, u"1");
    EXPECT_EQ(g_requests.size(), 4u);
    EXPECT_EQ(g_overs.size(), 1u);
    ASSERT_EQ(MessageBoxes(), 1);
    EXPECT_EQ(ms::test::ShownLog().back().text,
              u"Completed: 1 / 4\n"
              u"Not taken, no picture came from the camera: 2\n"
              u"Not taken, the file could not be written: 1\n/p/3.jpg\nPermission denied");
    EXPECT_EQ(dlg.Tally().Written(), 1);
    // The dialog is gone: an answer now finds nobody, so that its window says it.
    EXPECT_FALSE(TellTimedCapture(writing[0], {TimedPictureAnswer::NoPicture, {}, {}}));
}

// Stop or Cancel during a series says at once what was not taken of the pictures answered so
// far; the picture waiting for its frame is let go uncounted (the operator called it off), and
// an answer that comes afterwards is not the stopped series': its window says it.
TEST_F(TimedCaptureTest, StopOrCancelDuringASeriesSaysWhatWasNotTakenSoFar) {
    for (int leave : {static_cast<int>(IDC_TC_START), static_cast<int>(IDCANCEL)}) {
        SCOPED_TRACE(leave);
        ms::test::ResetSeams();
        g_requests.clear();
        g_overs.clear();
        ms::SetTestClock(At(9, 5, 0), Since());
        std::vector<TimedSeriesRef> writing;
        g_answer = [&](size_t number, const TimedSeriesRef& series) {
            if (number == 1)
                TellTimedCapture(series, {TimedPictureAnswer::NoPicture, {}, {}});
            else if (number == 2)
                TellTimedCapture(series, {TimedPictureAnswer::Written, u"/p/2.jpg", {}});
            else if (number == 3)
                writing.push_back(series);
            else
                ++g_waiting;
        };
        CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
        ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
            StartAt(d, 5, 0);
            Press(d, IDC_TC_START);
            for (size_t n = 1; n <= 4; ++n) {
                if (n > 1)
                    ms::AdvanceTestClock(3000);
                ASSERT_TRUE(ms::test::PumpUntil([&] { return g_requests.size() == n; }));
            }
            EXPECT_EQ(Text(d, IDC_TC_COMPLETED), u"1");
            EXPECT_EQ(MessageBoxes(), 0);
            Press(d, leave);
            EXPECT_EQ(dlg.IsRunning(), 0);
            EXPECT_EQ(g_waiting, 0);
            ASSERT_EQ(g_overs.size(), 1u);
            EXPECT_EQ(g_overs[0].series, g_requests[0].series.series);
            if (leave == IDC_TC_START) {
                EXPECT_EQ(Text(d, IDC_TC_START), u"Start");
                EXPECT_EQ(Text(d, IDC_TC_COMPLETED), u"0");
                EXPECT_FALSE(TellTimedCapture(writing.at(0),
                                              {TimedPictureAnswer::Written, u"/p/3.jpg", {}}));
                Press(d, IDCANCEL); // nothing more to say
            }
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(MessageBoxes(), 1);
        EXPECT_EQ(ms::test::ShownLog().back().text,
                  u"Completed: 1 / 2\n"
                  u"Not taken, no picture came from the camera: 1");
        EXPECT_FALSE(
            TellTimedCapture(writing.at(0), {TimedPictureAnswer::NotWritten, u"/p/3.jpg", {}}));
        ms::AdvanceTestClock(60000);
        ms::test::Pump();
        EXPECT_EQ(g_requests.size(), 4u);
    }
}

// The start offered is the first whole minute at least a minute ahead: Start pressed at once
// (or a few seconds later) takes it, and the first picture comes at that minute.
TEST_F(TimedCaptureTest, TheOfferedStartIsTakenByStartAtOnce) {
    ms::SetTestClock(At(9, 5, 1), Since());
    CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_TC_HOUR) + u":" + Text(d, IDC_TC_MINUTE) + u":" +
                      Text(d, IDC_TC_SECOND),
                  u"9:7:0");
        ms::AdvanceTestClock(5000);
        Press(d, IDC_TC_START);
        EXPECT_EQ(Text(d, IDC_TC_START), u"Stop");
        EXPECT_EQ(dlg.IsRunning(), 1);
        ms::AdvanceTestClock((60 + 54) * 1000 - 1); // 9:06:59.999
        Settle(dlg);
        EXPECT_TRUE(g_requests.empty());
        ms::AdvanceTestClock(1);
        EXPECT_TRUE(ms::test::PumpUntil([] { return g_requests.size() == 1; }));
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(MessageBoxes(), 0);
    EXPECT_EQ(g_requests.size(), 1u);
}

TEST(OfferedStartTimeTest, TheFirstWholeMinuteAMinuteAheadAcrossMidnight) {
    auto at = [](int year, int month, int day, int hour, int minute, int second) {
        SYSTEMTIME t{};
        t.wYear = static_cast<WORD>(year);
        t.wMonth = static_cast<WORD>(month);
        t.wDay = static_cast<WORD>(day);
        t.wHour = static_cast<WORD>(hour);
        t.wMinute = static_cast<WORD>(minute);
        t.wSecond = static_cast<WORD>(second);
        return t;
    };
    const struct {
        SYSTEMTIME now, offered;
    } cases[] = {
        {at(2026, 3, 7, 9, 5, 0), at(2026, 3, 7, 9, 6, 0)},
        {at(2026, 3, 7, 9, 5, 1), at(2026, 3, 7, 9, 7, 0)},
        {at(2026, 3, 7, 9, 59, 59), at(2026, 3, 7, 10, 1, 0)},
        {at(2026, 3, 7, 23, 59, 0), at(2026, 3, 8, 0, 0, 0)},
        {at(2026, 4, 30, 23, 58, 30), at(2026, 5, 1, 0, 0, 0)},
        {at(2028, 2, 28, 23, 59, 59), at(2028, 2, 29, 0, 1, 0)},
        {at(2026, 12, 31, 23, 59, 30), at(2027, 1, 1, 0, 1, 0)},
    };
    auto text = [](const SYSTEMTIME& t) {
        char out[32];
        std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond);
        return std::string(out);
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(OfferedStartTime(c.now)), text(c.offered)) << "at " << text(c.now);
}

TEST_F(TimedCaptureTest, StartInThePastShowsTheMessageAndRequestsNothing) {
    CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        SetDlgItemText(d, IDC_TC_MINUTE, u"4");
        Press(d, IDC_TC_START);
        EXPECT_EQ(Text(d, IDC_TC_START), u"Start");
        EXPECT_EQ(dlg.IsRunning(), 0);
        ms::AdvanceTestClock(10000);
        Settle(dlg);
    });
    dlg.DoModal();
    const auto& shown = ms::test::ShownLog();
    ASSERT_EQ(shown.size(), 2u); // the dialog, then its message
    EXPECT_EQ(shown[1].kind, ms::test::Shown::MessageBox);
    EXPECT_EQ(shown[1].text, u"The time of your setting must be a future time!");
    EXPECT_TRUE(g_requests.empty());
}

// Hours run 0-23, minutes and seconds 0-59; a value out of range, an empty field or one that is
// no number is refused by the exchange's message and the series never starts, even where the
// start would otherwise be in the future.
TEST_F(TimedCaptureTest, FieldOutOfRangeNeverStarts) {
    const struct {
        int id;
        const char16_t* value;
    } cases[] = {
        {IDC_TC_HOUR, u"24"},
        {IDC_TC_MINUTE, u"60"},
        {IDC_TC_SECOND, u"60"},
        {IDC_TC_FRAMES, u"0"},
        {IDC_TC_INTERVAL_SECONDS, u"2"},
        {IDC_TC_YEAR, u"2033"},
        {IDC_TC_FRAMES, u""},
        {IDC_TC_HOUR, u"x"},
    };
    for (const auto& c : cases) {
        ms::test::ResetSeams();
        g_requests.clear();
        CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
        ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
            SetDlgItemText(d, c.id, c.value);
            Press(d, IDC_TC_START);
            EXPECT_EQ(Text(d, IDC_TC_START), u"Start");
            EXPECT_EQ(dlg.IsRunning(), 0);
            ms::AdvanceTestClock(1000);
            Settle(dlg);
        });
        dlg.DoModal();
        const auto& shown = ms::test::ShownLog();
        ASSERT_EQ(shown.size(), 2u) << "field " << c.id;
        EXPECT_EQ(shown[1].kind, ms::test::Shown::MessageBox) << "field " << c.id;
        EXPECT_TRUE(g_requests.empty()) << "field " << c.id;
    }
}

// Stop while waiting for the start second ends the worker without a picture; Start again
// runs one worker only; Cancel (or Enter) during the wait ends the dialog after the worker.
TEST_F(TimedCaptureTest, StopAndCancelDuringTheWaitRequestNothing) {
    for (int leave : {IDCANCEL, IDOK}) {
        g_requests.clear();
        ms::SetTestClock(At(9, 5, 0), Since());
        CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
        ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
            StartAt(d, 5, 10);
            Press(d, IDC_TC_START);
            EXPECT_EQ(dlg.IsRunning(), 1);
            Press(d, IDC_TC_START);
            EXPECT_EQ(Text(d, IDC_TC_START), u"Start");
            EXPECT_EQ(Text(d, IDC_TC_COMPLETED), u"0");
            EXPECT_EQ(dlg.IsRunning(), 0);
            ms::AdvanceTestClock(20000);
            Settle(dlg);
            EXPECT_TRUE(g_requests.empty());

            SetDlgItemText(d, IDC_TC_MINUTE, u"6");
            Press(d, IDC_TC_START);
            Press(d, leave);
            EXPECT_EQ(dlg.IsRunning(), 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(ms::test::ShownLog().back().leftOpen);
        ms::AdvanceTestClock(120000);
        Settle(dlg);
        EXPECT_TRUE(g_requests.empty());
    }
}

// A start second that passes unseen (the machine slept, the clock was set forward) still
// starts the series at once instead of leaving it waiting for ever.
TEST_F(TimedCaptureTest, StartSecondSkippedOverStillStarts) {
    CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        StartAt(d, 5, 1);
        Press(d, IDC_TC_START);
        Settle(dlg);
        EXPECT_TRUE(g_requests.empty());
        ms::AdvanceTestClock(5000);
        EXPECT_TRUE(ms::test::PumpUntil([] { return g_requests.size() == 1; }));
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].message, static_cast<UINT>(WM_APP_TIMED_SNAPSHOT));
}

// Cancel, Esc and the close box end the dialog whatever its fields hold, with no message then
// or after; the picture count's focus loss on the way (to the Cancel button, or as the dialog
// closes) reads the count alone and says nothing.
TEST_F(TimedCaptureTest, LeavingWithAFieldEmptyOrNoNumberShowsNoMessage) {
    const struct {
        int id;
        const char16_t* value;
    } fields[] = {{IDC_TC_FRAMES, u""}, {IDC_TC_FRAMES, u"a"}, {IDC_TC_HOUR, u""}};
    enum Way { CancelButton, EscKey, CloseBox };
    for (const auto& f : fields)
        for (Way way : {CancelButton, EscKey, CloseBox}) {
            ms::test::ResetSeams();
            CTimedCaptureDlg dlg(TessaryTimedCapture(), owner_);
            ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
                SetDlgItemText(d, f.id, f.value);
                HWND frames = GetDlgItem(d, IDC_TC_FRAMES);
                SetFocus(frames);
                if (way == CancelButton) {
                    FramesLoseTheFocus(d); // the press moves the focus to the button
                    Press(d, IDCANCEL);
                } else if (way == EscKey) {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                  QStringLiteral("\x1b"));
                    QApplication::sendEvent(ms::WidgetOf(frames), &esc);
                } else {
                    SendMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
                }
                ms::test::Pump();
                FramesLoseTheFocus(d); // the closing dialog's field loses the focus
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL) << f.id << " way " << way;
            ms::test::Pump();
            EXPECT_FALSE(ms::test::ShownLog().front().leftOpen) << f.id << " way " << way;
            EXPECT_EQ(MessageBoxes(), 0) << f.id << " way " << way;
        }
}

TEST_F(TimedCaptureTest, SizeEstimateShowsWholeMegabytesAndHundredths) {
    EXPECT_EQ(FormatSizeEstimate(384), u"   3.84");
    EXPECT_EQ(FormatSizeEstimate(5), u"   0.05");
    EXPECT_EQ(FormatSizeEstimate(123456), u"1234.56");

    {
        std::lock_guard lock(g_frameLock);
        g_streamInfo.biSizeImage = 640 * 480 * 3;
    }
    g_has1600x1200 = 1;
    CTimedCaptureDlg tessary(TessaryTimedCapture(), owner_);
    CTimedCaptureDlg other(OtherProgram(), owner_);
    std::u16string shown[2];
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        shown[0] = Text(d, IDC_TC_FILE_SIZE); // 8 x 921,600 / 1,920,000
        EXPECT_EQ(Text(d, IDC_TC_YEAR), u"2026");
        EXPECT_EQ(Text(d, IDC_TC_HOUR), u"9");
        EXPECT_EQ(Text(d, IDC_TC_INTERVAL_SECONDS), u"3");
        EXPECT_EQ(Text(d, IDC_TC_FRAMES), u"8");
    });
    tessary.DoModal();
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        shown[1] = Text(d, IDC_TC_FILE_SIZE); // 3 x 921,600 / 1,048,576
        SetDlgItemText(d, IDC_TC_FRAMES, u"200");
        FramesLoseTheFocus(d);
        EXPECT_EQ(Text(d, IDC_TC_FILE_SIZE), u" 175.78");
        // A count that is no count leaves the size empty; the other fields are not read.
        SetDlgItemText(d, IDC_TC_HOUR, u"");
        for (const char16_t* count : {u"", u"0", u"201"}) {
            SetDlgItemText(d, IDC_TC_FRAMES, count);
            FramesLoseTheFocus(d);
            EXPECT_EQ(Text(d, IDC_TC_FILE_SIZE), u"");
        }
        SetDlgItemText(d, IDC_TC_FRAMES, u"1");
        FramesLoseTheFocus(d);
        EXPECT_EQ(Text(d, IDC_TC_FILE_SIZE), u"   0.87");
    });
    other.DoModal();
    EXPECT_EQ(MessageBoxes(), 0);
    EXPECT_EQ(shown[0], u"   3.84");
    EXPECT_EQ(shown[1], u"   2.63");
}

TEST(CompareSystemTimeTest, ComparesToTheSecondIgnoringWeekdayAndMilliseconds) {
    SYSTEMTIME a = At(9, 5, 0), b = At(9, 5, 0);
    b.wMilliseconds = 999;
    b.wDayOfWeek = 3;
    EXPECT_EQ(CompareSystemTime(a, b), 0);
    b = At(9, 5, 1);
    EXPECT_EQ(CompareSystemTime(a, b), -1);
    EXPECT_EQ(CompareSystemTime(b, a), 1);
    b = At(8, 59, 59);
    b.wYear = 2027;
    EXPECT_EQ(CompareSystemTime(a, b), -1);
}

} // namespace
