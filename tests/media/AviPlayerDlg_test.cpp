// The video player over a 40-second recording: the buttons and the slider seek where the
// operator expects, the end of the file leaves it paused at the start, Stop goes to the start
// and shows it, and Esc and Enter leave it open while its close button closes it.
#include "imaging/AviReader.h"
#include "platform/capture/JpegScanLimit.h"
#include "kit/LangText.h"
#include "media/AviPlayerDlg.h"

#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"
#include "platform/win/window/WinUser.h"
#include "res/TessaryResource.h"
#include "tests/media/Recording.h"
#include "tests/support/ProgressiveJpeg.h"
#include "tests/support/Pump.h"

#include <QColor>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

namespace {

class AviPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_langFilePath[0] = 0;
        path_ = dir_.filePath("rec.avi").toStdString();
        WriteRecording(path_);
    }
    void TearDown() override { ms::test::ResetSeams(); }

    // Runs the player modally on the recording; `inside` runs while it is open, then the
    // player is closed with its close button unless `inside` closed it.
    template <class F> void RunPlayer(F inside) {
        CAviPlayerDlg dlg;
        ms::CopyBounded(dlg.m_filePath, MAX_PATH, ms::FromUtf8(path_));
        ms::test::AnswerDialog(IDD_AVI_PLAYER, [&](HWND h) {
            inside(dlg, h);
            if (IsWindow(h))
                SendMessage(h, WM_COMMAND, IDC_PLAYER_CLOSE, 0);
        });
        dlg.DoModal();
    }
    static double Position(CAviPlayerDlg& dlg) {
        double seconds = -1;
        dlg.Graph()->GetPosition(&seconds);
        return seconds;
    }
    static void Click(HWND h, int id) { SendMessage(h, WM_COMMAND, id, 0); }
    static void DropSlider(CAviPlayerDlg& dlg, HWND h, int value) {
        dlg.m_slider.SetPos(value);
        SendMessage(h, WM_HSCROLL, SB_THUMBPOSITION,
                    reinterpret_cast<LPARAM>(dlg.m_slider.GetSafeHwnd()));
    }
    // The colour in the middle of the video area, as "#rrggbb".
    static std::string Shown(CAviPlayerDlg& dlg) {
        const QImage area = ms::test::GrabWindow(dlg.m_video.GetSafeHwnd());
        return QColor(area.pixel(area.width() / 2, area.height() / 2)).name().toStdString();
    }
    // The colour in the middle of the recording's frame `index` as the player's reader decodes
    // it (each frame is one colour).
    std::string FrameColour(long index) const {
        ms::avi::AviReader reader;
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        if (!reader.Open(path_) || !reader.ReadFrame(index, bgr, &w, &h))
            return "unreadable";
        const uint8_t* p = bgr.data() + (static_cast<size_t>(h / 2) * w + w / 2) * 3;
        return QColor(p[2], p[1], p[0]).name().toStdString();
    }

    QTemporaryDir dir_;
    std::string path_;
    HWND player_ = nullptr;
};

TEST_F(AviPlayerTest, OpensPausedOnTheFirstFrameAndSeeksByButtonAndSlider) {
    RunPlayer([&](CAviPlayerDlg& dlg, HWND h) {
        ASSERT_NE(dlg.Graph(), nullptr);
        EXPECT_TRUE(dlg.Graph()->IsPaused());
        double duration = 0;
        ASSERT_TRUE(dlg.Graph()->GetDuration(&duration));
        EXPECT_DOUBLE_EQ(duration, 40.0);

        dlg.m_slider.SetPos(500);
        SendMessage(h, WM_HSCROLL, SB_THUMBPOSITION,
                    reinterpret_cast<LPARAM>(dlg.m_slider.GetSafeHwnd()));
        EXPECT_NEAR(Position(dlg), 20.0, 0.25);

        const struct {
            double at;
            int button;
            double expected;
        } steps[] = {
            {1.5, IDC_PLAYER_BACK, 0.0},      {20.0, IDC_PLAYER_BACK, 18.0},
            {38.5, IDC_PLAYER_FORWARD, 40.0}, {10.0, IDC_PLAYER_FORWARD, 12.0},
            {25.0, IDC_PLAYER_FIRST, 0.0},    {5.0, IDC_PLAYER_LAST, 40.0},
        };
        for (const auto& step : steps) {
            dlg.Graph()->SetPosition(step.at);
            Click(h, step.button);
            EXPECT_NEAR(Position(dlg), step.expected, 0.25)
                << "button " << step.button << " at " << step.at;
        }
    });
}

TEST_F(AviPlayerTest, TheEndOfTheFileLeavesItPausedAtTheStartAndTheSliderFollows) {
    RunPlayer([&](CAviPlayerDlg& dlg, HWND h) {
        // The slider follows the position while it plays: from the middle, far enough from the
        // end that no stall of the test lets the file end first.
        dlg.Graph()->SetPosition(20.0);
        Click(h, IDC_PLAYER_PLAY);
        EXPECT_TRUE(dlg.Graph()->IsRunning());
        ASSERT_TRUE(ms::test::PumpUntil([&] { return dlg.m_slider.GetPos() >= 500; }));
        ASSERT_TRUE(dlg.Graph()->IsRunning());
        // Played on near its end, the file ends.
        dlg.Graph()->SetPosition(39.5);
        ASSERT_TRUE(ms::test::PumpUntil([&] { return dlg.Graph()->IsPaused(); }));
        EXPECT_NEAR(Position(dlg), 0.0, 0.01);
        EXPECT_EQ(Shown(dlg), FrameColour(0));
        ASSERT_TRUE(ms::test::PumpUntil([&] { return dlg.m_slider.GetPos() == 0; }));

        Click(h, IDC_PLAYER_PLAY);
        Click(h, IDC_PLAYER_STOP);
        EXPECT_TRUE(dlg.Graph()->IsStopped());
        EXPECT_NEAR(Position(dlg), 0.0, 0.01);
    });
}

// Stop goes to the start and shows it, whatever the player was doing; a seek while stopped shows
// the frame it lands on, and the slider follows, as while paused. The recording's frames are
// four a second: 2 s are 8 frames.
TEST_F(AviPlayerTest, StopShowsTheStartAndASeekWhileStoppedShowsItsFrame) {
    ASSERT_NE(FrameColour(0), FrameColour(8));
    const struct {
        const char* name;
        void (*before)(CAviPlayerDlg&, HWND); // leaves the player away from the start
    } cases[] = {
        {"playing",
         [](CAviPlayerDlg& dlg, HWND h) {
             DropSlider(dlg, h, 500);
             const long painted = dlg.Graph()->FramesPainted();
             Click(h, IDC_PLAYER_PLAY);
             // Played on past where it was dropped, far from the end.
             ASSERT_TRUE(ms::test::PumpUntil([&] {
                 return dlg.Graph()->FramesPainted() > painted + 1 && dlg.m_slider.GetPos() > 500;
             }));
             ASSERT_TRUE(dlg.Graph()->IsRunning());
         }},
        {"paused", [](CAviPlayerDlg& dlg, HWND h) { DropSlider(dlg, h, 500); }},
        {"at its end",
         [](CAviPlayerDlg& dlg, HWND h) {
             Click(h, IDC_PLAYER_LAST);
             ASSERT_DOUBLE_EQ(Position(dlg), 40.0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlayer([&](CAviPlayerDlg& dlg, HWND h) {
            c.before(dlg, h);
            ASSERT_NE(Shown(dlg), FrameColour(0));
            Click(h, IDC_PLAYER_STOP);
            EXPECT_TRUE(dlg.Graph()->IsStopped());
            EXPECT_EQ(Position(dlg), 0.0);
            EXPECT_EQ(dlg.m_slider.GetPos(), 0);
            EXPECT_EQ(Shown(dlg), FrameColour(0));

            Click(h, IDC_PLAYER_FORWARD);
            EXPECT_DOUBLE_EQ(Position(dlg), 2.0);
            EXPECT_EQ(dlg.m_slider.GetPos(), 50);
            EXPECT_EQ(Shown(dlg), FrameColour(8));
            DropSlider(dlg, h, 250);
            EXPECT_DOUBLE_EQ(Position(dlg), 10.0);
            EXPECT_EQ(Shown(dlg), FrameColour(40));
            EXPECT_TRUE(dlg.Graph()->IsStopped());
        });
    }
}

// A frame that is no JPEG at all, or a picture of more scans than any camera writes, is skipped
// wherever it would be shown: a seek onto it, by a button or the slider, lands there keeping the
// picture shown and ends nothing, and Play from it goes on with the frames after it. Here the
// first, a middle and the last frame are such: the player opens paused at the start showing
// nothing, and says nothing.
TEST_F(AviPlayerTest, AnUnreadableFrameKeepsThePictureShownAndPlayGoesOnPastIt) {
    // Random bytes, and a picture of more scans than any camera writes.
    const std::vector<uint8_t> pictures[] = {
        {}, ms_test::ProgressiveJpeg(32, 24, ms::jpeg::kMaxScans + 1)};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.empty() ? "random bytes" : "too many scans");
        WriteRecording(path_);
        SpoilFrames(path_, {0, 80, 159}, picture);
        ASSERT_EQ(FrameColour(80), "unreadable");
        const struct {
            const char* name;
            double from;
            int button; // 0: the slider dropped at 500
            double lands;
        } seeks[] = {
            {"the slider", 19.75, 0, 20.0},         {"forward", 18.0, IDC_PLAYER_FORWARD, 20.0},
            {"back", 22.0, IDC_PLAYER_BACK, 20.0},  {"last", 10.0, IDC_PLAYER_LAST, 40.0},
            {"first", 10.0, IDC_PLAYER_FIRST, 0.0}, {"stop", 10.0, IDC_PLAYER_STOP, 0.0},
        };
        RunPlayer([&](CAviPlayerDlg& dlg, HWND h) {
            EXPECT_TRUE(dlg.Graph()->IsPaused());
            EXPECT_EQ(dlg.Graph()->FramesPainted(), 0);
            for (const auto& s : ms::test::ShownLog())
                EXPECT_NE(s.kind, ms::test::Shown::MessageBox) << ms::ToUtf8(s.text);

            for (const auto& seek : seeks) {
                SCOPED_TRACE(seek.name);
                dlg.Graph()->SetPosition(seek.from);
                const std::string shown = Shown(dlg);
                ASSERT_EQ(shown, FrameColour(std::lround(seek.from * 4)));
                const long painted = dlg.Graph()->FramesPainted();
                if (seek.button)
                    Click(h, seek.button);
                else
                    DropSlider(dlg, h, 500);
                ms::test::Pump();
                EXPECT_DOUBLE_EQ(Position(dlg), seek.lands);
                EXPECT_EQ(dlg.m_slider.GetPos(), static_cast<int>(seek.lands * 25));
                EXPECT_EQ(dlg.Graph()->FramesPainted(), painted);
                EXPECT_EQ(Shown(dlg), shown);
                if (seek.button == IDC_PLAYER_STOP)
                    EXPECT_TRUE(dlg.Graph()->IsStopped());
                else
                    EXPECT_TRUE(dlg.Graph()->IsPaused());
            }

            // Played from the unreadable frame in the middle, 20 s from the end, so that no stall
            // of the test lets the file end first.
            DropSlider(dlg, h, 500);
            const long painted = dlg.Graph()->FramesPainted();
            Click(h, IDC_PLAYER_PLAY);
            ASSERT_TRUE(ms::test::PumpUntil([&] {
                return dlg.Graph()->FramesPainted() >= painted + 2 || !dlg.Graph()->IsRunning();
            }));
            EXPECT_TRUE(dlg.Graph()->IsRunning());
            EXPECT_GT(Position(dlg), 20.0);
        });
    }
}

// The main window's tests (MainRecord_test) close it every other way and see the camera start.
TEST_F(AviPlayerTest, EscAndEnterLeaveItOpenAndItsCloseButtonClosesIt) {
    CAviPlayerDlg dlg;
    ms::CopyBounded(dlg.m_filePath, MAX_PATH, ms::FromUtf8(path_));
    ms::test::AnswerDialog(IDD_AVI_PLAYER, [&](HWND h) {
        for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
            PostMessage(h, WM_KEYDOWN, key, 0);
            ms::test::Pump();
            EXPECT_TRUE(IsWindowVisible(h)) << "key " << key;
        }
        player_ = h;
        Click(h, IDC_PLAYER_CLOSE);
        EXPECT_TRUE(ms::test::PumpUntil([h] { return !IsWindowVisible(h); }));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(ms::test::ShownLog().back().leftOpen);
    EXPECT_FALSE(IsWindow(player_));
}

TEST_F(AviPlayerTest, AFileThatCannotBePlayedOpensAPlayerWhoseButtonsDoNothing) {
    path_ = dir_.filePath("missing.avi").toStdString();
    RunPlayer([&](CAviPlayerDlg& dlg, HWND h) {
        for (int id : {IDC_PLAYER_PLAY, IDC_PLAYER_FORWARD, IDC_PLAYER_LAST, IDC_PLAYER_BACK,
                       IDC_PLAYER_STOP})
            Click(h, id);
        SendMessage(h, WM_HSCROLL, SB_THUMBPOSITION,
                    reinterpret_cast<LPARAM>(dlg.m_slider.GetSafeHwnd()));
        ms::test::Pump();
        EXPECT_EQ(dlg.m_slider.GetPos(), 0);
        EXPECT_TRUE(IsWindow(h));
    });
}

// A file that cannot be played says so when the player opens, with its path: a recording
// killed before its first frame holds no frames, a file that is not there cannot be played.
TEST_F(AviPlayerTest, AFileWithoutFramesSaysSoWhenThePlayerOpens) {
    const struct {
        const char* name;
        const char16_t* says;
    } cases[] = {
        {"killed.avi", u"The video file holds no frames."},
        {"missing.avi", u"The video file cannot be played."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = dir_.filePath(c.name).toStdString();
        if (std::string(c.name) == "killed.avi")
            WriteKilledRecording(path_, 0, 0);
        ms::test::ResetSeams();
        std::u16string shown;
        RunPlayer([&](CAviPlayerDlg& dlg, HWND) {
            EXPECT_FALSE(dlg.Graph()->IsPaused()); // nothing to stand on
            for (const auto& s : ms::test::ShownLog())
                if (s.kind == ms::test::Shown::MessageBox)
                    shown = s.text;
        });
        EXPECT_EQ(shown, std::u16string(c.says) + u"\n" + ms::FromUtf8(path_));
    }
}

} // namespace
