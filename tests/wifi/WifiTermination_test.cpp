// Wavenor ended from outside while it records from the test camera, in a child process of its
// own (RecordingChild.cpp: the program's own start, Preview, a recording without a limit). A kill
// that leaves the program no time to close (SIGKILL, a power cut alike) still leaves its
// recording listed at the next start; SIGTERM (a logout, a shutdown), SIGINT and SIGHUP close it
// as its close box does, the recording's file finished. Every wait is for the recording's file
// to change, with a generous bound.
#include "tests/wifi/Ffprobe.h"
#include "tests/wifi/TestCameraProcess.h"

#include "wifi/FileListView.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiSettings.h"

#include "platform/win/core/Registry.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include "tests/support/ChildProgram.h"
#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ms::test::TestCameraProcess;

namespace {

// The types of a file's top-level boxes, in order ("ftyp", "moov", "moof", "mdat", ...).
std::vector<std::string> TopLevelBoxes(const fs::path& file) {
    std::vector<std::string> boxes;
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = static_cast<std::streamoff>(fs::file_size(file, ec));
    for (std::streamoff at = 0; !ec && at + 8 <= size;) {
        unsigned char h[8];
        in.seekg(at);
        if (!in.read(reinterpret_cast<char*>(h), 8))
            break;
        const std::streamoff box = (std::streamoff{h[0]} << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
        if (box < 8 || at + box > size)
            break; // a box still being written
        boxes.emplace_back(reinterpret_cast<char*>(h) + 4, 4);
        at += box;
    }
    return boxes;
}

int Count(const std::vector<std::string>& boxes, const char* type) {
    return static_cast<int>(std::count(boxes.begin(), boxes.end(), type));
}

class WifiTerminationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
        fs::copy_file(MS_VIDEO_PNG, program_ / "video.png");
        fs::create_directories(Videos());
        RegDeleteKey(HKEY_CURRENT_USER, kWifiSettingsKey);
        ResetWifiSettings();
        ResetWifiGlobals();
        setenv("LANG", "en_US.UTF-8", 1);
    }
    void TearDown() override {
        child_.End(SIGKILL);
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
        dlg_.reset();
        ms::test::Pump();
        ms::test::ResetSeams();
    }

    fs::path Videos() const { return program_ / "Favorite" / "Video"; }

    // Starts the recording program on `camera` in a child process; its output goes to a log of
    // its own.
    void StartRecordingChild(const TestCameraProcess& camera) {
        ASSERT_TRUE(child_.Start(MS_RECORDING_CHILD,
                                 mstest::Home() / ("child-" + std::to_string(++children_) + ".log"),
                                 camera.Environment()));
    }

    // The recording's file once it holds `frames` whole fragments (a frame each); empty when the
    // child ended first or the bound passed.
    fs::path WaitForRecordedFrames(int frames) {
        return child_.WaitForFile(Videos(), [frames](const fs::path& file) {
            return file.extension() == ".mp4" && Count(TopLevelBoxes(file), "moof") >= frames;
        });
    }

    // The main window as the next start shows it, with the video list read from the disk.
    const ThumbnailList& VideosListedAtStart() {
        dlg_ = std::make_unique<CWifiMicroscopeDlg>();
        EXPECT_TRUE(dlg_->Create(IDD_WAVENOR_MAIN));
        ms::test::Pump();
        return g_fileListView->List(0);
    }

    fs::path program_;
    mstest::ChildProgram child_;
    int children_ = 0;
    std::unique_ptr<CWifiMicroscopeDlg> dlg_;
};

TEST_F(WifiTerminationTest, ARecordingKilledOutrightIsListedAtTheNextStart) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    StartRecordingChild(camera);
    // Two seconds at the camera's ten frames a second.
    const fs::path mp4 = WaitForRecordedFrames(20);
    ASSERT_FALSE(mp4.empty()) << child_.Log();
    const int status = child_.End(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The file plays with the frames it got; nothing finished it.
    EXPECT_EQ(Count(TopLevelBoxes(mp4), "mfra"), 0);
    const ms::test::Probe probe = ms::test::ProbeFile(mp4);
    EXPECT_GE(probe.frames, 20) << probe.text;
    const fs::path companion = mp4.string() + ".png";
    EXPECT_TRUE(fs::is_regular_file(companion));
    const ThumbnailList& listed = VideosListedAtStart();
    EXPECT_GE(listed.IndexOf(ms::FromUtf8(companion.string())), 0) << listed.Count();
}

TEST_F(WifiTerminationTest, EndedBySignalItClosesItsRecordingAsItsCloseBoxDoes) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signo));
        for (const auto& e : fs::directory_iterator(Videos()))
            fs::remove(e.path());
        StartRecordingChild(camera);
        const fs::path mp4 = WaitForRecordedFrames(20);
        ASSERT_FALSE(mp4.empty()) << child_.Log();
        const int before = Count(TopLevelBoxes(mp4), "moof");
        const int status = child_.End(signo);
        // A normal end: the exit code of a close, after LeakSanitizer looked at it.
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << child_.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << child_.Log();

        // Finished as a stop finishes it: every frame up to the end, its index written last.
        const std::vector<std::string> boxes = TopLevelBoxes(mp4);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "mfra");
        EXPECT_GE(Count(boxes, "moof"), before + 1);
        const ms::test::Probe probe = ms::test::ProbeFile(mp4);
        EXPECT_EQ(probe.frames, Count(boxes, "moof")) << probe.text;
        // The file lasts until its last frame has had its time (at most a second), as a stop
        // leaves it.
        ASSERT_FALSE(probe.times.empty()) << probe.text;
        EXPECT_GT(probe.duration, probe.times.back()) << probe.text;
        EXPECT_LE(probe.duration, probe.times.back() + 1.0) << probe.text;
        EXPECT_TRUE(fs::is_regular_file(mp4.string() + ".png"));
    }
}

// Ended by a signal while the Photo Measure window stands over the main window, its close
// question ("Are you sure to close?") among what the ending opens, it ends at once with the exit
// code of a close, as Tessary ends with its windows open: nothing is left waiting for an answer.
// The child runs where a message box waits for its answer, as on a desktop (Qt's minimal
// platform), instead of taking its default answer at once as on the headless one.
TEST_F(WifiTerminationTest, ASignalWithPhotoMeasureOpenEndsItWithNothingLeftWaiting) {
    const fs::path picture = program_ / "picture.png";
    fs::copy_file(MS_VIDEO_PNG, picture);
    const fs::path ready = mstest::Home() / "photo-measure-open";
    fs::remove(ready);
    ASSERT_TRUE(
        child_.Start(MS_RECORDING_CHILD, mstest::Home() / "photo-measure-child.log",
                     {"QT_QPA_PLATFORM=minimal", "MS_CHILD_PHOTO_MEASURE=" + picture.string(),
                      "MS_CHILD_READY=" + ready.string()}));
    ASSERT_FALSE(
        child_.WaitForFile(mstest::Home(), [&](const fs::path& file) { return file == ready; })
            .empty())
        << child_.Log();
    const std::optional<int> status = child_.EndWithin(SIGTERM, std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running, a question waiting\n" << child_.Log();
    ASSERT_TRUE(WIFEXITED(*status)) << *status << "\n" << child_.Log();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << child_.Log();
}

} // namespace
