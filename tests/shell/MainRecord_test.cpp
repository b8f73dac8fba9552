// The main window's AVI recording over the synthetic camera and the test clock: the record
// command with the Recorder Setting dialog (OK, Enter, and every way out without a recording),
// the F3 and F4 keys, the file's name and contents (a name of its own for each recording of one
// second), the record timer's counted seconds up to the length limit, the end of a recording by
// Preview, a click on the button while the focus moves slowly, the focus after the dialog, the
// size keys and a still during a recording, a recording without a first-frame picture, a video
// file that cannot be created, a disk that is or becomes full, the recording played from the
// strip, the camera back after every way out of the player; every end of a recording giving
// back the capture size found; and the strip's Save All and Delete All while a recording runs.
#include "capture/AviRecorder.h"
#include "capture/CaptureWnd.h"
#include "capture/RecorderSettingDlg.h"
#include "kit/SaveFolders.h"
#include "shell/MicroscopeDlg.h"
#include "shell/ThumbnailStrip.h"

#include "imaging/AviReader.h"
#include "imaging/AviWriter.h"

#include "platform/services/ServiceSeams.h"
#include "platform/services/Sound.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/window/Framework.h"
#include "platform/win/window/Termination.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"

#include "tests/shell/StartupPrompt.h"
#include "tests/support/FrameCopy.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pump.h"
#include "tests/support/WaysOut.h"
#include "tests/wifi/Ffprobe.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

using ms::capture::SyntheticCamera;

void Press(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Answers the next Recorder Setting dialog with OK: the limit box ticked with `seconds`, or
// unticked when seconds is 0; `whileOpen` runs before OK, at the recording's size.
void AnswerRecorderOk(int seconds, std::function<void()> whileOpen = {}) {
    ms::test::AnswerDialog(IDD_RECORDER_SETTING, [seconds, whileOpen](HWND d) {
        EXPECT_EQ(g_captureWnd.CurrentFormat().bmiHeader.biWidth, 640);
        CheckDlgButton(d, IDC_RS_TIME_LIMIT_ON, seconds ? BST_CHECKED : BST_UNCHECKED);
        Press(d, IDC_RS_TIME_LIMIT_ON);
        if (seconds)
            SetDlgItemText(d, IDC_RS_TIME_LIMIT, ms::FromUtf8(std::to_string(seconds)).c_str());
        if (whileOpen)
            whileOpen();
        Press(d, IDOK);
    });
}

// While the Recorder Setting is open, a reader gets a copy of a frame of the recording's size,
// which stands in for the first frame the recording waits for: the recording gets its
// first-frame picture and is listed.
void CopyAFrame() {
    EXPECT_TRUE(mstest::CopyNextFrame("cam"));
}

int RecordSounds() {
    int n = 0;
    for (const auto& s : ms::test::PlayedSounds())
        n += s.name == u"#180" && s.bytes > 0 && (s.flags & SND_ASYNC) != 0;
    return n;
}

struct ReadBack {
    int frames = 0, width = 0, height = 0;
    double topGreen = 0, bottomGreen = 0; // the synthetic background: 48 at the top, 144 below
};

ReadBack Read(const fs::path& path) {
    ReadBack r;
    cv::VideoCapture in(path.string(), cv::CAP_FFMPEG);
    cv::Mat m;
    while (in.isOpened() && in.read(m)) {
        if (r.frames++ == 0) {
            r.width = m.cols;
            r.height = m.rows;
            r.topGreen = cv::mean(m(cv::Rect(4, 4, 8, 8)))[1];
            r.bottomGreen = cv::mean(m(cv::Rect(4, m.rows - 12, 8, 8)))[1];
        }
    }
    return r;
}

class MainRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        ms::capture::UseSyntheticCamera(true);
        SyntheticCamera::Instance().SetDevices({Camera()});
        g_recordCompress = 0;
        SYSTEMTIME now{};
        now.wYear = 2026;
        now.wMonth = 3;
        now.wDay = 7;
        now.wHour = 9;
        now.wMinute = 5;
        now.wSecond = 1;
        ms::SetTestClock(now);

        OpenWindow<CMicroscopeDlg>();
        videoDir_ = ms::ToUtf8(g_paths.videoDir);
    }
    // The main window (a class of the test's own, or the program's), bound to the camera and
    // at the full capture size.
    template <class Dlg> void OpenWindow() {
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_ = std::make_unique<Dlg>();
        ASSERT_TRUE(mstest::CreateMainWindowPastItsPrompt(*dlg_));
        // A device notice from setting up the camera arms the reconnect timer; its reconnect
        // would rebuild the graph in the middle of a slow test, so it runs first.
        ASSERT_TRUE(ms::test::PumpUntil(
            [&] { return !ms::test::TimerAlive(dlg_->m_hWnd, TIMER_RECONNECT); }));
        // The device start binds the capture once it finds devices; until then the test runs
        // the capture window itself, as the device start would.
        if (!g_captureWnd.IsRunning()) {
            g_captureWnd.SetWindows(dlg_->m_hWnd, nullptr);
            ASSERT_EQ(g_captureWnd.CreateDeviceEnumerator(), S_OK);
            ASSERT_TRUE(g_captureWnd.EnumerateDevices() && g_captureWnd.BuildGraph() &&
                        g_captureWnd.ConfigureFormat() && g_captureWnd.Run());
            dlg_->EnableDeviceButtons();
        }
        // The size of the last test's end is stored; every test starts at the full size.
        ASSERT_EQ(g_captureWnd.SetResolution(1600, 1200), 0);
        ASSERT_EQ(Width(), 1600);
    }
    void TearDown() override {
        ms::avi::AviWriter::SetTestDiskSpace(-1);
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_.reset();
        g_captureWnd.ReleaseGraph();
        ms::test::Pump(6);
        ms::ClearTestClock();
        ms::test::ResetSeams();
        SyntheticCamera::Instance().ResetToDefault();
        g_recording = 0;
        g_recordSeconds = 0;
        g_recordFrameCount = 0;
        // Every test records at the same second of the test clock: the next one finds the name
        // free, as the recordings' names are claimed.
        std::error_code ec;
        fs::remove_all(videoDir_, ec);
        fs::create_directories(videoDir_, ec);
    }
    // The test's camera, "cam".
    ms::capture::SyntheticDevice Camera() const {
        ms::capture::SyntheticDevice d;
        d.id = "cam";
        d.framesPerSecond = 0; // frames only when the test pushes them
        d.pushedFramesPerSecond = cameraRate_;
        return d;
    }
    static LONG Width() { return g_captureWnd.CurrentFormat().bmiHeader.biWidth; }
    static void PushFrames(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    }
    int Pressed(int id) { return dlg_->ToggleButton(id)->IsPressed(); }
    // A function key pressed and released at the control with the keyboard.
    void Key(WPARAM vk) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = ms::WidgetOf(dlg_->m_hWnd);
        const auto key = static_cast<Qt::Key>(Qt::Key_F1 + static_cast<int>(vk - VK_F1));
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, key, Qt::NoModifier);
            QApplication::sendEvent(focus, &e);
        }
        ms::test::Pump(6);
    }
    // F2 and the frame it takes: the size of the still written.
    QSize Still() {
        ms::AdvanceTestClock(1000); // a name of its own
        const std::u16string last = dlg_->Stills().State().lastSnapshotPath;
        Key(VK_F2);
        if (!SyntheticCamera::Instance().PushFrame("cam"))
            return {};
        if (!ms::test::PumpUntil([&] { return dlg_->Stills().State().lastSnapshotPath != last; }))
            return {};
        dlg_->FinishStills();
        return QImage(QString::fromStdU16String(dlg_->Stills().State().lastSnapshotPath)).size();
    }
    // A double click on the strip's selected video (the newest recording): the player opens
    // once the window takes the request it posts.
    void DoubleClickSelectedVideo() {
        Press(dlg_->m_hWnd, IDC_BTN_SHOW_VIDEOS);
        const ThumbnailList& list = g_thumbnailView->CurrentList();
        int selected = list.Count() - 1;
        while (selected >= 0 && !list.IsSelected(selected))
            --selected;
        ASSERT_GE(selected - list.firstVisible, 0);
        const RECT& r = g_thumbnailView->Geometry().slotRects[selected - list.firstVisible];
        QWidget* strip = ms::WidgetOf(g_thumbnailView->m_hWnd);
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                  {QEvent::MouseButtonRelease, Qt::NoButton},
                                  {QEvent::MouseButtonDblClick, Qt::LeftButton},
                                  {QEvent::MouseButtonRelease, Qt::NoButton}})
            ms::test::SendMouse(strip, type, at, Qt::LeftButton, held);
    }
    // Whether TIMER_RECORD runs; the test drives the ticks itself, so a running timer is
    // stopped here.
    bool RecordTimerRan() { return KillTimer(dlg_->m_hWnd, TIMER_RECORD) != FALSE; }

    std::unique_ptr<CMicroscopeDlg> dlg_;
    fs::path videoDir_;
    // The rate the pushed frames' sample times tell: by default one frame per slot of the
    // writer's 15 a second.
    double cameraRate_ = 15;
};

class MainRecordAt30Test : public MainRecordTest {
protected:
    MainRecordAt30Test() { cameraRate_ = 30; }
};

// The message box shown last, or an empty text.
std::u16string LastMessage() {
    const auto& shown = ms::test::ShownLog();
    return shown.empty() || shown.back().kind != ms::test::Shown::MessageBox ? std::u16string()
                                                                             : shown.back().text;
}

TEST_F(MainRecordTest, ATwoSecondRecordingStopsItselfAfterTwoCountedSeconds) {
    AnswerRecorderOk(2, CopyAFrame);
    dlg_->Recording().OnRecord();
    const fs::path avi = videoDir_ / "20260307090501.avi";
    ASSERT_EQ(g_recording.load(), 1);
    EXPECT_EQ(ms::ToUtf8(g_aviPath), avi.string());
    EXPECT_TRUE(fs::exists(avi));
    EXPECT_EQ(dlg_->Recording().Limit(), 2);
    EXPECT_EQ(Pressed(1006), 1);
    EXPECT_EQ(Pressed(1014), 0);
    EXPECT_EQ(Width(), 640);
    EXPECT_EQ(RecordSounds(), 1);
    EXPECT_TRUE(RecordTimerRan());

    // A tick counts a second only after 15 frames; frames beyond count towards the next.
    PushFrames(15);
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recordSeconds.load(), 1);
    PushFrames(10);
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recordSeconds.load(), 1);
    PushFrames(5);
    dlg_->Recording().OnTimerTick(); // the second second: the limit

    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(g_recordSeconds.load(), 0);
    EXPECT_EQ(dlg_->Recording().Limit(), 0);
    EXPECT_EQ(RecordSounds(), 2);
    EXPECT_FALSE(RecordTimerRan());
    EXPECT_EQ(Pressed(1006), 0);
    EXPECT_EQ(Pressed(1014), 1);
    EXPECT_EQ(Width(), 1600);
    EXPECT_EQ(g_captureWnd.IsRunning(), 1);
    EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");

    const ReadBack r = Read(avi);
    EXPECT_EQ(r.frames, 30);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_NEAR(r.topGreen, 50, 12);
    EXPECT_NEAR(r.bottomGreen, 142, 12);
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// F3, Enter, F4 and at once F3, Enter again within one second of the clock: the second recording
// takes the next free name with its own first-frame picture, the first stays byte for byte, and
// the strip lists both.
TEST_F(MainRecordTest, TwoRecordingsBegunWithinOneSecondKeepAFileEach) {
    const fs::path first = videoDir_ / "20260307090501.avi";
    const fs::path second = videoDir_ / "20260307090501_2.avi";
    AnswerRecorderOk(0, CopyAFrame);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(4);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 0);
    const std::string firstBytes = Bytes(first);
    const std::string firstPicture = Bytes(first.string() + ".bmp");
    ASSERT_EQ(Read(first).frames, 4);
    ASSERT_FALSE(firstPicture.empty());

    AnswerRecorderOk(0, CopyAFrame);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    EXPECT_EQ(ms::ToUtf8(g_aviPath), second.string());
    PushFrames(30);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 0);

    // Compared whole, not printed: a changed recording would fill the log.
    EXPECT_TRUE(Bytes(first) == firstBytes);
    EXPECT_TRUE(Bytes(first.string() + ".bmp") == firstPicture);
    EXPECT_EQ(Read(second).frames, 30);
    EXPECT_TRUE(fs::exists(second.string() + ".bmp"));
    EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), second.string() + ".bmp");
    g_thumbnailView->ListFolders();
    const ThumbnailList& videos = g_thumbnailView->List(0);
    ASSERT_EQ(videos.Count(), 2);
    EXPECT_EQ(ms::ToUtf8(videos.items[0]->path), first.string() + ".bmp");
    EXPECT_EQ(ms::ToUtf8(videos.items[1]->path), second.string() + ".bmp");
}

// The record timer runs from before the first frame, so its ticks find the seconds of video
// late, and the tick that counts the last second comes after more frames: the counter counts
// as ever, and the file still holds just the limit's seconds.
TEST_F(MainRecordTest, FramesAfterTheLimitBeforeTheStoppingTickStayOutOfTheFile) {
    AnswerRecorderOk(2, CopyAFrame);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(10); // the first tick comes two thirds of a second after the first frame
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recordSeconds.load(), 0);
    PushFrames(15);
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recordSeconds.load(), 1);
    PushFrames(15); // the limit's 30th frame and ten more before the next tick
    EXPECT_EQ(g_recording.load(), 1);
    dlg_->Recording().OnTimerTick();

    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(RecordSounds(), 2);
    EXPECT_EQ(Read(videoDir_ / "20260307090501.avi").frames, 30);
}

TEST_F(MainRecordTest, TheFirstFramePictureLiesBesideTheRecording) {
    // While its settings are open, a reader gets a copy of a frame of the recording's size. No
    // frame comes while the recording waits for the frame now coming, so that copy stands in.
    AnswerRecorderOk(2, [] { EXPECT_TRUE(mstest::CopyNextFrame("cam")); });
    dlg_->Recording().OnRecord();
    const fs::path bmp = videoDir_ / "20260307090501.avi.bmp";
    ASSERT_TRUE(fs::exists(bmp));
    EXPECT_EQ(fs::file_size(bmp), 921654u);
}

TEST_F(MainRecordTest, CancelWritesNothingAndReturnsToTheFullSize) {
    const auto entries = [this] {
        return std::distance(fs::directory_iterator(videoDir_), fs::directory_iterator());
    };
    const auto before = entries();
    ms::test::AnswerDialog(IDD_RECORDER_SETTING, [](HWND d) {
        EXPECT_EQ(Width(), 640);
        Press(d, IDCANCEL);
    });
    // The AVI button itself.
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dlg_->m_hWnd, 1006)));
    Press(dlg_->m_hWnd, 1006);
    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(RecordSounds(), 1);
    EXPECT_FALSE(RecordTimerRan());
    EXPECT_EQ(Pressed(1006), 0);
    EXPECT_EQ(Width(), 1600);
    EXPECT_EQ(entries(), before);
}

// Preview ends the recording: the file is closed and listed, and the timer and counter stop,
// so a later tick neither counts nor opens the Recorder Setting dialog for a new recording.
TEST_F(MainRecordTest, PreviewDuringARecordingClosesTheFileAndStopsTheCounter) {
    AnswerRecorderOk(0, CopyAFrame);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    EXPECT_EQ(dlg_->Recording().Limit(), 0x7FFFFFFF);
    PushFrames(15);
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recordSeconds.load(), 1);
    PushFrames(3);

    EXPECT_EQ(dlg_->EndRecording(), 1);
    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(g_recordSeconds.load(), 0);
    EXPECT_FALSE(RecordTimerRan());
    EXPECT_EQ(Pressed(1006), 0);
    EXPECT_EQ(RecordSounds(), 1);
    const fs::path avi = videoDir_ / "20260307090501.avi";
    EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");
    EXPECT_EQ(Read(avi).frames, 18);

    const size_t shown = ms::test::ShownLog().size();
    g_recordFrameCount = 15;
    dlg_->Recording().OnTimerTick();
    dlg_->Recording().OnSecond();
    EXPECT_EQ(ms::test::ShownLog().size(), shown);
    EXPECT_EQ(g_recordSeconds.load(), 0);
    EXPECT_EQ(dlg_->EndRecording(), 0);
}

// Closing the window finishes a running recording: the file is complete and plays.
TEST_F(MainRecordTest, ClosingTheWindowFinishesARunningRecording) {
    AnswerRecorderOk(0);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(7);
    SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(IsAviWriterOpen(), 0);
    EXPECT_EQ(Read(videoDir_ / "20260307090501.avi").frames, 7);
}

// No file, no recording: the capture goes back to the size the operator had picked (F11),
// as when the dialog is left without OK.
TEST_F(MainRecordTest, AVideoFileThatCannotBeCreatedStartsNoRecording) {
    Key(VK_F11);
    ASSERT_EQ(Width(), 1280);
    const std::u16string saved = g_paths.videoDir;
    swprintf(g_paths.videoDir, MAX_PATH, u"%s/missing", saved.c_str());
    AnswerRecorderOk(2);
    dlg_->Recording().OnRecord();
    swprintf(g_paths.videoDir, MAX_PATH, u"%s", saved.c_str());

    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(IsAviWriterOpen(), 0);
    EXPECT_FALSE(RecordTimerRan());
    EXPECT_EQ(Pressed(1006), 0);
    EXPECT_EQ(Width(), 1280);
    EXPECT_EQ(g_captureHeight, 960);
    const auto& shown = ms::test::ShownLog();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, ms::test::Shown::MessageBox);
    EXPECT_NE(shown.back().text.find(u"could not be created"), std::u16string::npos);
}

// A camera at 30 frames a second: the counter counts seconds of video, so two seconds of frames
// are two counted seconds, the limit, and a file of two seconds at 15 frames a second. A tick
// that comes late counts the second it missed at the next one.
TEST_F(MainRecordAt30Test, TwoSecondsOfAFastCameraAreTwoSecondsOfVideo) {
    AnswerRecorderOk(2, CopyAFrame);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(60);
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recordSeconds.load(), 1);
    EXPECT_EQ(g_recording.load(), 1);
    dlg_->Recording().OnTimerTick();
    EXPECT_EQ(g_recording.load(), 0);
    const fs::path avi = videoDir_ / "20260307090501.avi";
    EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");
    EXPECT_EQ(Read(avi).frames, 30);
}

// The disk fills during a recording: the next tick stops it as the record button would. What
// the file holds is said as kept, with its length as ffprobe reads it, and is listed; a file
// left without a frame is said as not written and is gone with its picture. Each says why.
TEST_F(MainRecordTest, AFullDiskStopsTheRecordingAndSaysWhatWasKept) {
    const long long header = 224, frameChunk = 8 + 640 * 3 * 480;
    struct Case {
        const char* name;
        long long room;
        int frames; // what the file holds, as its length says it
    };
    for (const Case& c : {
             Case{"three frames and their index", header + 3 * frameChunk + 8 + 16 * 3, 3},
             // The index takes the room of the frame written last.
             Case{"three frames without their index", header + 3 * frameChunk + 8, 2},
             Case{"no frame", header + frameChunk / 2, 0},
         }) {
        SCOPED_TRACE(c.name);
        OpenWindow<CMicroscopeDlg>(); // nothing listed yet
        ms::test::ResetSeams();
        const fs::path avi = videoDir_ / "20260307090501.avi";
        fs::remove(avi);
        fs::remove(avi.string() + ".bmp");
        ms::avi::AviWriter::SetTestDiskSpace(c.room);
        AnswerRecorderOk(0, CopyAFrame);
        dlg_->Recording().OnRecord();
        ASSERT_EQ(g_recording.load(), 1);
        PushFrames(5);
        EXPECT_EQ(g_recording.load(), 1); // the streaming thread only finishes the file
        dlg_->Recording().OnTimerTick();
        ms::avi::AviWriter::SetTestDiskSpace(-1);

        EXPECT_EQ(g_recording.load(), 0);
        EXPECT_EQ(IsAviWriterOpen(), 0);
        EXPECT_FALSE(RecordTimerRan());
        EXPECT_EQ(Pressed(1006), 0);
        EXPECT_EQ(Pressed(1014), 1);
        EXPECT_EQ(Width(), 1600);
        const std::u16string path = ms::FromUtf8(avi.string());
        if (c.frames == 0) {
            EXPECT_EQ(LastMessage(), u"The video file could not be written.\n" + path +
                                         u"\nNo space left on device");
            EXPECT_FALSE(fs::exists(avi));
            EXPECT_FALSE(fs::exists(avi.string() + ".bmp"));
            continue;
        }
        const ms::test::Probe p = ms::test::ProbeFile(avi);
        EXPECT_EQ(p.frames, c.frames) << p.text;
        WCHAR length[16];
        swprintf(length, 16, u"%.1f", p.duration);
        EXPECT_EQ(LastMessage(), u"Writing the video file failed; the recording was kept:\n" +
                                     path + u" (" + length + u"\u00A0s)\nNo space left on device");
        EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");
    }
}

// The write that fails stops the recording by itself, at once: the window's timers stand still
// here, so no tick of the record timer can stop it, only the writer's own word.
TEST_F(MainRecordTest, TheFirstFailedWriteStopsTheRecordingAtOnce) {
    const long long header = 224, frameChunk = 8 + 640 * 3 * 480;
    const fs::path avi = videoDir_ / "20260307090501.avi";
    fs::remove(avi);
    fs::remove(avi.string() + ".bmp");
    ms::test::UseTestTimerClock();
    ms::avi::AviWriter::SetTestDiskSpace(header + frameChunk / 2);
    AnswerRecorderOk(0, CopyAFrame);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(1);
    ms::test::Pump();
    ms::avi::AviWriter::SetTestDiskSpace(-1);

    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(IsAviWriterOpen(), 0);
    EXPECT_EQ(Pressed(1006), 0);
    EXPECT_EQ(LastMessage(), u"The video file could not be written.\n" +
                                 ms::FromUtf8(avi.string()) + u"\nNo space left on device");
    EXPECT_FALSE(fs::exists(avi));
}

// Without room for even the file's header no recording starts, no file is left, nothing is
// listed, and the message says why.
TEST_F(MainRecordTest, ADiskWithoutRoomStartsNoRecordingAndSaysSo) {
    const auto entries = [this] {
        std::string names;
        for (const auto& e : fs::directory_iterator(videoDir_))
            names += e.path().filename().string() + " " + std::to_string(e.file_size()) + "\n";
        return names;
    };
    const auto before = entries();
    ms::avi::AviWriter::SetTestDiskSpace(0);
    AnswerRecorderOk(2);
    dlg_->Recording().OnRecord();

    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(IsAviWriterOpen(), 0);
    EXPECT_FALSE(RecordTimerRan());
    EXPECT_EQ(Width(), 1600);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), "");
    const std::u16string message = LastMessage();
    EXPECT_NE(message.find(u"could not be created"), std::u16string::npos) << ms::ToUtf8(message);
    EXPECT_NE(message.find(u"No space left on device"), std::u16string::npos);
}

// The main window with the magnification field's focus-loss handling slow, as on a loaded
// machine: while it runs, the input that came meanwhile is handled.
class CSlowScaleDlg : public CMicroscopeDlg {
public:
    int focusLosses = 0;

protected:
    afx_msg void OnScaleKillFocus() {
        ++focusLosses;
        ms::test::Pump(6);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSlowScaleDlg, CMicroscopeDlg)
ON_EN_KILLFOCUS(IDC_SCALE, OnScaleKillFocus)
END_MESSAGE_MAP()

int RecorderSettingsShown() {
    int n = 0;
    for (const auto& s : ms::test::ShownLog())
        n += s.kind == ms::test::Shown::Dialog && s.templateId == IDD_RECORDER_SETTING;
    return n;
}

// Answers the next Recorder Setting dialog with the Enter key on its focused control.
void AnswerRecorderByEnter() {
    ms::test::AnswerDialog(IDD_RECORDER_SETTING, [](HWND) {
        QWidget* focused = ms::WidgetOf(GetFocus());
        ASSERT_TRUE(focused);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(focused, &enter);
    });
}

// A click on the pressed AVI button after the Enter path, with the focus in the magnification
// field and its focus loss handled late: the press, the focus moving and the release reach the
// window in the window system's order, and the recording stops at that moment.
TEST_F(MainRecordTest, AClickOnThePressedButtonStopsTheRecordingWhileTheFocusMovesSlowly) {
    OpenWindow<CSlowScaleDlg>();
    auto* slow = static_cast<CSlowScaleDlg*>(dlg_.get());
    AnswerRecorderByEnter();
    QWidget* avi = ms::WidgetOf(GetDlgItem(dlg_->m_hWnd, IDC_BTN_RECORD));
    ASSERT_TRUE(avi);
    const QPoint at(avi->width() / 2, avi->height() / 2);
    ms::test::SendMouse(avi, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ms::test::SendMouse(avi, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(g_recording.load(), 1);
    ASSERT_EQ(Pressed(IDC_BTN_RECORD), 1);
    PushFrames(4);

    SetFocus(GetDlgItem(dlg_->m_hWnd, IDC_SCALE));
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_SCALE);
    // The click waits in the queue, as the window system hands it over.
    for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                              {QEvent::MouseButtonRelease, Qt::NoButton}})
        QCoreApplication::postEvent(avi, new QMouseEvent(type, QPointF(at),
                                                         QPointF(avi->mapToGlobal(at)),
                                                         Qt::LeftButton, held, Qt::NoModifier));
    ms::test::Pump(6);

    EXPECT_EQ(slow->focusLosses, 1);
    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(IsAviWriterOpen(), 0);
    EXPECT_EQ(Pressed(IDC_BTN_RECORD), 0);
    EXPECT_EQ(RecorderSettingsShown(), 1);
    EXPECT_EQ(Read(videoDir_ / "20260307090501.avi").frames, 4);
}

// After a dialog opened from a button the focus is back on that button, also once the window
// manager activates the window again: the magnification field does not take it, and typing
// does not change the magnification.
TEST_F(MainRecordTest, AfterADialogTheFocusIsBackOnItsButtonNotInTheMagnification) {
    // The program's main window owns its dialogs.
    CWinApp app(u"Focus");
    app.m_pMainWnd = dlg_.get();
    QWidget* window = ms::WidgetOf(dlg_->m_hWnd);
    // Activation is handed over by the window system and can be undone by what a closing
    // dialog still has queued, so it is asked for again until it holds.
    const auto activate = [window] {
        return ms::test::PumpUntil([window] {
            if (!window->isActiveWindow())
                window->activateWindow();
            return window->isActiveWindow();
        });
    };
    ASSERT_TRUE(activate());
    ms::test::PressInDialog(IDD_RECORDER_SETTING, IDCANCEL);
    QWidget* avi = ms::WidgetOf(GetDlgItem(dlg_->m_hWnd, IDC_BTN_RECORD));
    const QPoint at(avi->width() / 2, avi->height() / 2);
    ms::test::SendMouse(avi, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ms::test::SendMouse(avi, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(RecorderSettingsShown(), 1);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_BTN_RECORD);

    ASSERT_TRUE(activate());
    ms::test::Pump(6);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_BTN_RECORD);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused, avi);
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent seven(type, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(focused, &seven);
    }
    WCHAR scale[32] = {};
    GetDlgItemText(dlg_->m_hWnd, IDC_SCALE, scale, 32);
    EXPECT_EQ(std::u16string(scale), u"100");
    app.m_pMainWnd = nullptr;
}

// F3 starts a recording and F4 stops it, as the AVI button's tip says; each does nothing in
// the other state.
TEST_F(MainRecordTest, F3StartsARecordingAndF4StopsIt) {
    const auto key = [&](WPARAM vk) {
        PostMessage(dlg_->m_hWnd, WM_KEYDOWN, vk, 0);
        ms::test::Pump(6);
    };
    key(VK_F4);
    EXPECT_EQ(RecorderSettingsShown(), 0);
    AnswerRecorderOk(0);
    key(VK_F3);
    ASSERT_EQ(RecorderSettingsShown(), 1);
    ASSERT_EQ(g_recording.load(), 1);
    EXPECT_EQ(Pressed(IDC_BTN_RECORD), 1);
    key(VK_F3);
    EXPECT_EQ(RecorderSettingsShown(), 1);
    EXPECT_EQ(g_recording.load(), 1);
    PushFrames(2);
    key(VK_F4);
    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_EQ(IsAviWriterOpen(), 0);
    EXPECT_EQ(Pressed(IDC_BTN_RECORD), 0);
    EXPECT_EQ(Width(), 1600);
    key(VK_F4);
    EXPECT_EQ(RecorderSettingsShown(), 1);
    EXPECT_EQ(RecordSounds(), 2);
}

// The operator picks another capture size with the size keys during a recording: the camera
// starts again at that size, and the recording goes on into its file at the file's own size,
// the frames of the new size fitted into it, until F4 or its time limit. The time the camera
// takes to start again (here 0.4 s by the test clock, six slots of the video) is recorded time:
// the last frame fills it. The counter counts on and the button stays down. A still taken
// meanwhile starts the camera again too. The size the operator picked stays after the
// recording; every frame of the file decodes at 640x480 and shows the picture whole.
TEST_F(MainRecordTest, SizeKeysDuringARecordingKeepItGoingIntoItsFile) {
    const auto key = [&](WPARAM vk) {
        PostMessage(dlg_->m_hWnd, WM_KEYDOWN, vk, 0);
        ms::test::Pump(6);
    };
    struct Step {
        WPARAM key;      // 0: none
        DWORD restartMs; // the test clock's time before the next frame
        int frames;      // pushed at 15 a second, then the record timer ticks
        LONG width;      // the capture's width afterwards
    };
    const struct {
        const char* name;
        int compress, limit;
        std::vector<Step> steps;
        int frames, seconds; // in the file; counted before the recording ended
        LONG widthAfter;
    } cases[] = {
        // 15, then 5 repeats + 15, the still's frame + 15 (no time passed), 5 repeats + 15.
        {"F11, F2, F12, F4",
         0,
         0,
         {{0, 0, 15, 640}, {VK_F11, 400, 15, 1280}, {VK_F2, 0, 15, 1280}, {VK_F12, 400, 15, 1600}},
         71,
         4,
         1600},
        // The limit's 30 frames: 15, then 5 repeats and 10 of the new size.
        {"F10 up to a time limit", 1, 2, {{0, 0, 15, 640}, {VK_F10, 400, 15, 640}}, 30, 2, 640},
        {"F4 right after F11", 0, 0, {{0, 0, 15, 640}, {VK_F11, 0, 0, 1280}}, 15, 1, 1280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ms::AdvanceTestClock(1000); // a file of its own
        g_recordCompress = c.compress;
        AnswerRecorderOk(c.limit, CopyAFrame);
        key(VK_F3);
        ASSERT_EQ(g_recording.load(), 1);
        const fs::path avi = ms::ToUtf8(g_aviPath);
        for (const Step& step : c.steps) {
            const std::u16string lastStill = dlg_->Stills().State().lastSnapshotPath;
            if (step.key)
                key(step.key);
            ms::AdvanceTestClock(step.restartMs);
            if (step.key == VK_F2) {
                PushFrames(1); // the still's frame, in the video too
                ASSERT_TRUE(ms::test::PumpUntil(
                    [&] { return dlg_->Stills().State().lastSnapshotPath != lastStill; }));
                dlg_->FinishStills(); // written: the capture runs again
                EXPECT_TRUE(fs::exists(ms::ToUtf8(dlg_->Stills().State().lastSnapshotPath)));
            }
            PushFrames(step.frames);
            EXPECT_EQ(Width(), step.width);
            dlg_->Recording().OnTimerTick();
            if (g_recording.load() == 1) {
                EXPECT_EQ(Pressed(IDC_BTN_RECORD), 1);
                EXPECT_EQ(IsAviWriterOpen(), 1);
            }
        }
        if (g_recording.load() == 1) {
            EXPECT_EQ(g_recordSeconds.load(), c.seconds);
            EXPECT_TRUE(RecordTimerRan());
            key(VK_F4);
        } else {
            EXPECT_EQ(c.limit, c.seconds) << "stopped before its limit";
        }
        EXPECT_EQ(g_recording.load(), 0);
        EXPECT_EQ(IsAviWriterOpen(), 0);
        EXPECT_EQ(Pressed(IDC_BTN_RECORD), 0);
        EXPECT_EQ(Width(), c.widthAfter);
        EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");

        ms::avi::AviReader reader;
        ASSERT_TRUE(reader.Open(avi.string())) << reader.Error();
        EXPECT_EQ(reader.Frames(), c.frames);
        EXPECT_EQ(reader.IsMotionJpeg(), c.compress == 1);
        std::vector<uint8_t> bgr;
        int decoded = 0, width = 0, height = 0;
        for (long i = 0; i < reader.Frames(); ++i)
            decoded += reader.ReadFrame(i, bgr, &width, &height) && width == 640 && height == 480;
        EXPECT_EQ(decoded, c.frames);
        // The last frame is of the last size: the synthetic background from top to bottom.
        const auto green = [&](int row) { return bgr[static_cast<size_t>(row * 640 + 4) * 3 + 1]; };
        EXPECT_NEAR(green(4), 50, 14);
        EXPECT_NEAR(green(470), 142, 14);
    }
}

// No frame comes within a second of the start and no older copy of the recording's size stands
// in: the recording has no first-frame picture, and is listed all the same (the strip draws a
// stand-in in its place), without a word: no picture was there to be written.
TEST_F(MainRecordTest, ARecordingWithoutAFirstFramePictureIsListedWithoutAWord) {
    FreeFrameBuffer();
    AnswerRecorderOk(0);
    dlg_->Recording().OnRecord();
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(3);
    const size_t shown = ms::test::ShownLog().size();
    dlg_->Recording().OnRecord();
    EXPECT_EQ(g_recording.load(), 0);
    const fs::path avi = videoDir_ / "20260307090501.avi";
    EXPECT_EQ(Read(avi).frames, 3);
    EXPECT_FALSE(fs::exists(avi.string() + ".bmp"));
    EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");
    EXPECT_EQ(g_thumbnailView->List(0).IndexOf(ms::FromUtf8(avi.string() + ".bmp")), 0);
    EXPECT_EQ(ms::test::ShownLog().size(), shown);
}

// The first-frame picture cannot be written (the process's file-size limit stands in for a full
// disk while the recording starts: room for the video's header, not for a picture of 900 kB).
// The recording goes on; where the record command ends it the picture is said with its path and
// why, in the one box that also says a disk that filled during the recording. The recording is
// listed at once, selected and drawn (with a stand-in), and again at the next start.
TEST_F(MainRecordTest, AFirstFramePictureThatCannotBeWrittenIsSaidAndTheRecordingListed) {
    const long long header = 224, frameChunk = 8 + 640 * 3 * 480;
    const struct {
        const char* name;
        long long room; // for the video; -1: no limit
    } cases[] = {{"the picture alone", -1}, {"and a disk that fills", header + 3 * frameChunk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow<CMicroscopeDlg>();
        ms::test::ResetSeams();
        const fs::path avi = videoDir_ / "20260307090501.avi";
        const std::u16string picture = ms::FromUtf8(avi.string() + ".bmp");
        fs::remove(avi);
        ms::avi::AviWriter::SetTestDiskSpace(c.room);
        AnswerRecorderOk(0, CopyAFrame);
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        dlg_->Recording().OnRecord();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        ASSERT_EQ(g_recording.load(), 1);
        EXPECT_FALSE(fs::exists(avi.string() + ".bmp"));
        PushFrames(5);
        dlg_->Recording().OnRecord();
        ms::avi::AviWriter::SetTestDiskSpace(-1);

        EXPECT_EQ(g_recording.load(), 0);
        const std::u16string said =
            u"The first-frame picture of the video could not be written.\n" + picture + u"\n" +
            ms::FromUtf8(std::strerror(EFBIG));
        const std::u16string message = LastMessage();
        if (c.room < 0) {
            EXPECT_EQ(message, said);
        } else {
            const std::u16string kept =
                u"Writing the video file failed; the recording was kept:\n" +
                ms::FromUtf8(avi.string()) + u" (";
            EXPECT_EQ(message.substr(0, kept.size()), kept) << ms::ToUtf8(message);
            EXPECT_NE(message.find(u"\nNo space left on device\n\n" + said), std::u16string::npos)
                << ms::ToUtf8(message);
        }
        EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), avi.string() + ".bmp");
        Press(dlg_->m_hWnd, IDC_BTN_SHOW_VIDEOS);
        const ThumbnailList& listed = g_thumbnailView->List(0);
        const int at = listed.IndexOf(picture);
        ASSERT_GE(at, 0);
        EXPECT_TRUE(listed.IsSelected(at));
        const std::vector<int>& drawn = g_thumbnailView->DrawnItems();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), at), drawn.end());

        OpenWindow<CMicroscopeDlg>(); // the next start
        EXPECT_GE(g_thumbnailView->List(0).IndexOf(picture), 0);
    }
}

// A recording stopped before its first frame came (F3, Enter and at once F4 or Preview) holds
// nothing to play: neither its file nor its first-frame picture stays, the strip lists nothing,
// and nothing is said.
TEST_F(MainRecordTest, ARecordingStoppedBeforeItsFirstFrameLeavesNoFile) {
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"F4", [&] { Key(VK_F4); }},
        {"Preview", [&] { Press(dlg_->m_hWnd, IDC_BTN_PREVIEW); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        const size_t shown = ms::test::ShownLog().size();
        AnswerRecorderOk(0, CopyAFrame);
        Key(VK_F3);
        ASSERT_EQ(g_recording.load(), 1);
        ASSERT_TRUE(fs::exists(ms::ToUtf8(g_aviPath) + ".bmp"));
        e.end();
        EXPECT_EQ(g_recording.load(), 0);
        EXPECT_TRUE(fs::is_empty(videoDir_));
        EXPECT_EQ(g_thumbnailView->List(0).Count(), 0);
        EXPECT_EQ(ms::ToUtf8(dlg_->Recording().LastListedVideo()), "");
        for (size_t i = shown; i < ms::test::ShownLog().size(); ++i)
            EXPECT_NE(ms::test::ShownLog()[i].kind, ms::test::Shown::MessageBox)
                << ms::ToUtf8(ms::test::ShownLog()[i].text);
    }
}

int ShownCount(UINT templateId) {
    int n = 0;
    for (const auto& s : ms::test::ShownLog())
        n += s.kind == ms::test::Shown::Dialog && s.templateId == templateId;
    return n;
}

// F11, F3, Compress ticked, then any way out but OK: the capture is back at the operator's
// 1280x960, running, and stays the size stored for the next start; the next still has that
// size. Compress is as the dialog found it: the next opening shows it unticked, and the next
// recording is not compressed.
TEST_F(MainRecordTest, LeavingRecorderSettingWithoutOkLeavesSizeAndCompressAsTheyWere) {
    using ms::test::WayOut;
    ASSERT_EQ(Still(), QSize(1600, 1200));
    Key(VK_F11);
    ASSERT_EQ(Still(), QSize(1280, 960));
    for (WayOut way : {WayOut::Button, WayOut::Esc, WayOut::AltF4, WayOut::WindowClose}) {
        SCOPED_TRACE(ms::test::NameOf(way));
        const int shown = ShownCount(IDD_RECORDER_SETTING);
        ms::test::AnswerDialog(IDD_RECORDER_SETTING, [&](HWND d) {
            EXPECT_EQ(Width(), 640);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_RS_COMPRESS), BST_UNCHECKED);
            // A click on the box.
            QWidget* box = ms::WidgetOf(GetDlgItem(d, IDC_RS_COMPRESS));
            const QPoint at(6, box->height() / 2);
            ms::test::SendMouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            ms::test::SendMouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_RS_COMPRESS), BST_CHECKED);
            ms::test::LeaveBy(d, way, IDCANCEL);
            EXPECT_TRUE(ms::test::PumpUntil([d] { return !IsWindowVisible(d); }));
        });
        Key(VK_F3);
        ASSERT_EQ(ShownCount(IDD_RECORDER_SETTING), shown + 1);
        EXPECT_FALSE(ms::test::ShownLog().back().leftOpen);
        EXPECT_EQ(ms::test::ShownLog().back().result, IDCANCEL);
        EXPECT_EQ(g_recording.load(), 0);
        EXPECT_EQ(Width(), 1280);
        EXPECT_EQ(g_captureWidth, 1280);
        EXPECT_EQ(g_captureHeight, 960);
        EXPECT_EQ(g_recordCompress, 0);
        EXPECT_EQ(Still(), QSize(1280, 960));
    }
    CCaptureWnd next;
    ASSERT_EQ(next.LoadFormatConfig(), 1);
    EXPECT_EQ(next.CurrentFormat().bmiHeader.biWidth, 1280);
    // The next recording: the box unticked at its opening, the file not compressed.
    ms::test::AnswerDialog(IDD_RECORDER_SETTING, [](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_RS_COMPRESS), BST_UNCHECKED);
        CopyAFrame();
        Press(d, IDOK);
    });
    Key(VK_F3);
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(2);
    Key(VK_F4);
    ms::avi::AviReader reader;
    ASSERT_TRUE(reader.Open(ms::ToUtf8(g_aviPath))) << reader.Error();
    EXPECT_FALSE(reader.IsMotionJpeg());
}

// A recording played from the strip's video tab: the camera rests while the player runs, and
// however the player is left the live view runs again and F2 writes a still.
TEST_F(MainRecordTest, EveryWayOutOfThePlayerStartsTheCameraAgain) {
    using ms::test::WayOut;
    AnswerRecorderOk(0, CopyAFrame);
    Key(VK_F3);
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(15);
    Key(VK_F4);
    ASSERT_NE(ms::ToUtf8(dlg_->Recording().LastListedVideo()), "");
    for (WayOut way : {WayOut::Button, WayOut::AltF4, WayOut::WindowClose}) {
        SCOPED_TRACE(ms::test::NameOf(way));
        const int shown = ShownCount(IDD_AVI_PLAYER);
        bool restedWhilePlaying = false;
        ms::test::AnswerDialog(IDD_AVI_PLAYER, [&](HWND h) {
            restedWhilePlaying = !SyntheticCamera::Instance().PushFrame("cam");
            ms::test::LeaveBy(h, way, IDC_PLAYER_CLOSE);
            EXPECT_TRUE(ms::test::PumpUntil([h] { return !IsWindowVisible(h); }));
        });
        DoubleClickSelectedVideo();
        ASSERT_TRUE(ms::test::PumpUntil(
            [&] { return ShownCount(IDD_AVI_PLAYER) == shown + 1 && !ms::CurrentModalWindow(); }));
        ms::test::Pump(6);
        EXPECT_FALSE(ms::test::ShownLog().back().leftOpen);
        EXPECT_TRUE(restedWhilePlaying);
        EXPECT_EQ(g_captureWnd.IsRunning(), 1);
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        EXPECT_EQ(Still(), QSize(1600, 1200));
    }
}

// The bytes "CapConfig.dat" holds, as the next start reads them; empty without the file.
std::string StoredFormat() {
    std::ifstream in(ms::ToUtf8(CCaptureWnd::FormatConfigPath()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// F11 picks 1280x960; then each way a recording can end gives that size back: the capture runs
// at it again, the next still has it, and "CapConfig.dat" is as F11 stored it, so that the next
// start comes up at it too. Neither the recording's own 640x480 nor the way back stored
// anything.
TEST_F(MainRecordTest, EveryEndOfARecordingGivesBackTheSizeFoundAndStoresNothing) {
    Key(VK_F11);
    ASSERT_EQ(Still(), QSize(1280, 960));
    const std::string stored = StoredFormat();
    ASSERT_EQ(stored.size(), 88u);
    const long long header = 224, frameChunk = 8 + 640 * 3 * 480;
    const struct {
        const char* name;
        int limit;                 // seconds; 0: none
        long long room;            // for the video file; -1: the whole disk
        std::function<void()> end; // ends the running recording
    } ends[] = {
        {"F4", 0, -1, [&] { Key(VK_F4); }},
        {"its time limit", 1, -1,
         [&] {
             PushFrames(15);
             dlg_->Recording().OnTimerTick();
         }},
        {"Preview", 0, -1, [&] { Press(dlg_->m_hWnd, IDC_BTN_PREVIEW); }},
        {"a full disk", 0, header + frameChunk / 2,
         [&] {
             PushFrames(2);
             dlg_->Recording().OnTimerTick();
         }},
        {"a video opened from the strip", 0, -1,
         [&] {
             const int shown = ShownCount(IDD_AVI_PLAYER);
             ms::test::PressInDialog(IDD_AVI_PLAYER, IDC_PLAYER_CLOSE);
             DoubleClickSelectedVideo();
             ASSERT_TRUE(ms::test::PumpUntil([&] {
                 return ShownCount(IDD_AVI_PLAYER) == shown + 1 && !ms::CurrentModalWindow();
             }));
         }},
        {"the camera lost", 0, -1,
         [&] {
             SyntheticCamera::Instance().Unplug("cam");
             ASSERT_TRUE(ms::test::PumpUntil([&] { return dlg_->IsConnected() == 0; }));
             SyntheticCamera::Instance().Plug(Camera());
             // The node changes' reconnection, too, before the still.
             ASSERT_TRUE(ms::test::PumpUntil([&] {
                 return dlg_->IsConnected() == 1 &&
                        !ms::test::TimerAlive(dlg_->m_hWnd, TIMER_RECONNECT);
             }));
         }},
        {"closing the program", 0, -1, [&] { SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        ms::AdvanceTestClock(1000); // a file of its own
        ms::avi::AviWriter::SetTestDiskSpace(e.room);
        AnswerRecorderOk(e.limit, CopyAFrame);
        Key(VK_F3);
        ASSERT_EQ(g_recording.load(), 1);
        ASSERT_EQ(Width(), 640);
        PushFrames(1);
        e.end();
        ms::avi::AviWriter::SetTestDiskSpace(-1);
        EXPECT_EQ(g_recording.load(), 0);
        EXPECT_EQ(IsAviWriterOpen(), 0);
        EXPECT_EQ(StoredFormat(), stored);
        EXPECT_EQ(g_captureWidth, 1280);
        EXPECT_EQ(g_captureHeight, 960);
        for (const auto& shown : ms::test::ShownLog())
            EXPECT_EQ(shown.text.find(u"capture size could not be stored"), std::u16string::npos);
        if (dlg_->IsReleased())
            continue;
        EXPECT_EQ(g_captureWnd.IsRunning(), 1);
        EXPECT_EQ(Width(), 1280);
        EXPECT_EQ(Still(), QSize(1280, 960));
    }
    CCaptureWnd next;
    ASSERT_EQ(next.LoadFormatConfig(), 1);
    EXPECT_EQ(next.CurrentFormat().bmiHeader.biWidth, 1280);
    EXPECT_EQ(next.CurrentFormat().bmiHeader.biHeight, 960);
}

// The main window noting whether the camera ran when its close began.
class CCloseWatchDlg : public CMicroscopeDlg {
public:
    int runningAtClose = -1;

protected:
    afx_msg void OnClose() {
        runningAtClose = g_captureWnd.IsRunning();
        CMicroscopeDlg::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCloseWatchDlg, CMicroscopeDlg)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// The camera rests while the player is open: a notice that a camera came or went, the resume
// from standby and the reconnect timer start nothing; the player's close starts it.
TEST_F(MainRecordTest, WhileThePlayerIsOpenNothingStartsTheCamera) {
    AnswerRecorderOk(0, CopyAFrame);
    Key(VK_F3);
    ASSERT_EQ(g_recording.load(), 1);
    PushFrames(15);
    Key(VK_F4);
    ms::test::UseTestTimerClock();
    bool rested = false;
    ms::test::AnswerDialog(IDD_AVI_PLAYER, [&](HWND h) {
        DEV_BROADCAST_HDR arrival{};
        arrival.dbch_size = sizeof arrival;
        arrival.dbch_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        SendMessage(dlg_->m_hWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                    reinterpret_cast<LPARAM>(&arrival));
        SendMessage(dlg_->m_hWnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        SendMessage(dlg_->m_hWnd, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        SendMessage(dlg_->m_hWnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        ms::test::AdvanceTestTimerClock(std::chrono::seconds(1));
        rested = g_captureWnd.IsRunning() == 0 && !SyntheticCamera::Instance().PushFrame("cam");
        ms::test::LeaveBy(h, ms::test::WayOut::Button, IDC_PLAYER_CLOSE);
        EXPECT_TRUE(ms::test::PumpUntil([h] { return !IsWindowVisible(h); }));
    });
    DoubleClickSelectedVideo();
    ASSERT_TRUE(ms::test::PumpUntil(
        [] { return ShownCount(IDD_AVI_PLAYER) == 1 && !ms::CurrentModalWindow(); }));
    EXPECT_TRUE(rested);
    EXPECT_EQ(g_captureWnd.IsRunning(), 1);
    EXPECT_EQ(Still(), QSize(1600, 1200));
}

// A termination signal with the player or Recorder Setting open closes that window, then the
// main window: the camera, resting for the player or running at the recording's size, is not
// started on the way only for the main window's close to stop it.
TEST_F(MainRecordTest, ASignalWithThePlayerOrRecorderSettingOpenStartsNoCameraOnTheWayOut) {
    ms::CloseOnTerminationSignals([this] { return dlg_ ? dlg_->m_hWnd : nullptr; });
    // The signals' closer is the process's: it is left idle and without a window.
    struct Idle {
        ~Idle() {
            ms::CloseOnTerminationSignals([] { return HWND{}; });
            EXPECT_TRUE(ms::test::PumpUntil([] { return !ms::TerminationCloseUnderWay(); }));
        }
    } idle;
    const auto signalWhileOpen = [](HWND window) {
        raise(SIGTERM);
        EXPECT_TRUE(ms::test::PumpUntil([window] { return !IsWindowVisible(window); }));
    };
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player" : "Recorder Setting");
        OpenWindow<CCloseWatchDlg>();
        auto* watch = static_cast<CCloseWatchDlg*>(dlg_.get());
        if (player) {
            ms::AdvanceTestClock(1000); // a file of its own
            AnswerRecorderOk(0, CopyAFrame);
            Key(VK_F3);
            ASSERT_EQ(g_recording.load(), 1);
            PushFrames(2);
            Key(VK_F4);
            ms::test::AnswerDialog(IDD_AVI_PLAYER, signalWhileOpen);
            DoubleClickSelectedVideo();
        } else {
            ms::test::AnswerDialog(IDD_RECORDER_SETTING, signalWhileOpen);
            Key(VK_F3);
        }
        ASSERT_TRUE(ms::test::PumpUntil([&] { return dlg_->IsReleased() == 1; }));
        EXPECT_EQ(watch->runningAtClose, 0);
        EXPECT_EQ(g_recording.load(), 0);
        EXPECT_EQ(g_captureWnd.IsRunning(), 0);
    }
}

// Save All and Delete All work on the recordings listed when the operator asked: the one being
// written is neither copied nor deleted, whether it ends while "Are you sure to delete all?"
// stands or runs on past the answer (listed by a rescan of the folder meanwhile), and a
// recording moved takes its first-frame picture along.
TEST_F(MainRecordTest, SaveAllAndDeleteAllLeaveTheRecordingBeingWritten) {
    const fs::path earlier = videoDir_ / "20260101000000.avi";
    const fs::path running = videoDir_ / "20260307090501.avi";
    for (const bool saveAll : {true, false})
        for (const bool endsWhileAsked : {true, false}) {
            SCOPED_TRACE(testing::Message() << (saveAll ? "Save All" : "Delete All")
                                            << (endsWhileAsked ? ", ends while asked" : ""));
            fs::remove_all(videoDir_);
            fs::create_directories(videoDir_);
            std::ofstream(earlier, std::ios::binary) << "RIFF earlier";
            std::ofstream(earlier.string() + ".bmp", std::ios::binary) << "BM earlier";
            g_thumbnailView->ListFolders();
            Press(dlg_->m_hWnd, IDC_BTN_SHOW_VIDEOS);
            AnswerRecorderOk(1, CopyAFrame);
            dlg_->Recording().OnRecord();
            ASSERT_EQ(g_recording.load(), 1);
            PushFrames(5);
            if (!endsWhileAsked)
                g_thumbnailView->ListFolders();
            g_thumbnailView->CurrentList().SelectOnly(0);
            const auto end = [this] {
                PushFrames(10);
                dlg_->Recording().OnTimerTick();
            };

            const fs::path target = fs::path(std::getenv("HOME")) / "moved";
            fs::remove_all(target);
            fs::create_directories(target);
            if (saveAll)
                ms::test::AnswerFileDialog(ms::FromUtf8((target / "x").string()));
            ms::test::AnswerMessageBox([&] {
                if (endsWhileAsked)
                    end();
                return IDYES;
            });
            dlg_->SendMessage(WM_COMMAND, saveAll ? ID_FILE_SAVE_ALL : ID_FILE_DELETE_ALL, 0);
            ms::test::Pump(6);
            if (!endsWhileAsked) {
                EXPECT_EQ(g_recording.load(), 1);
                end();
            }
            ASSERT_EQ(g_recording.load(), 0);

            EXPECT_EQ(Read(running).frames, 15);
            EXPECT_TRUE(fs::exists(running.string() + ".bmp"));
            const ThumbnailList& list = g_thumbnailView->List(0);
            ASSERT_EQ(list.Count(), 1);
            EXPECT_EQ(ms::ToUtf8(list.items[0]->path), running.string() + ".bmp");
            EXPECT_FALSE(fs::exists(earlier));
            EXPECT_FALSE(fs::exists(earlier.string() + ".bmp"));
            std::vector<std::string> moved;
            for (const auto& e : fs::directory_iterator(target))
                moved.push_back(e.path().filename().string());
            std::sort(moved.begin(), moved.end());
            const std::vector<std::string> copies{"20260101000000.avi", "20260101000000.avi.bmp"};
            EXPECT_EQ(moved, saveAll ? copies : std::vector<std::string>{});
        }
}

} // namespace
