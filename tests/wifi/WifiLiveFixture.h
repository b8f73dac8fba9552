// The main window of Wavenor against the test camera, for the tests of its live view and of its
// recordings: a window that records what it lists, a fresh program folder and settings per case,
// and the steps a case takes (Preview until the size shows, Record through the Recorder Setting).
#pragma once

#include "tests/wifi/Ffprobe.h"
#include "tests/wifi/TestCameraProcess.h"

#include "wifi/CameraLink.h"
#include "wifi/CameraRequest.h"
#include "wifi/LiveStream.h"
#include "wifi/LiveVideoWnd.h"
#include "wifi/SnapshotWriter.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiSettings.h"
#include "wifi_measure/MeasureItem.h"
#include "wifi_measure/StillMeasureView.h"

#include "imaging/DibImage.h"

#include "platform/services/ServiceSeams.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Registry.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/gdi/RecordingDC.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ms::test::PumpUntil;
using ms::test::TestCameraProcess;

namespace {

inline std::u16string Text(HWND hwnd) {
    WCHAR buf[256] = {};
    GetWindowText(hwnd, buf, 256);
    return buf;
}

// The main window with a record of what it lists.
class CListingDlg : public CWifiMicroscopeDlg {
public:
    void ListPicture(LPCWSTR path, ThumbPicture* = nullptr) override {
        pictures.push_back(ms::ToUtf8(path));
    }
    void ListVideo(LPCWSTR path) override { videos.push_back(ms::ToUtf8(path)); }
    std::vector<std::string> pictures, videos;
};

// Width and height from a PNG's header; 0 x 0 when the file is no PNG.
inline std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    if (in.gcount() != 24 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return {0, 0};
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

inline std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline int CountSound(const char16_t* name) {
    int n = 0;
    for (const auto& s : ms::test::PlayedSounds())
        if (s.name == name)
            ++n;
    return n;
}

inline int CountBoxes(const char16_t* text) {
    int n = 0;
    for (const auto& s : ms::test::ShownLog())
        if (s.kind == ms::test::Shown::MessageBox && s.text == text)
            ++n;
    return n;
}

inline int CountAllBoxes() {
    int n = 0;
    for (const auto& s : ms::test::ShownLog())
        n += s.kind == ms::test::Shown::MessageBox;
    return n;
}

// The stream's silence clock standing still while it lives (LiveStream::UseTestSilenceClock): a
// frame's age and a camera's silence move only when the case moves the clock, so that a busy
// machine neither ages the frame a snapshot takes nor takes a held camera for a lost one.
struct StandingSilenceClock {
    StandingSilenceClock() { wifi::LiveStream::UseTestSilenceClock(); }
    ~StandingSilenceClock() { wifi::LiveStream::UseTestSilenceClock(false); }
    StandingSilenceClock(const StandingSilenceClock&) = delete;
    StandingSilenceClock& operator=(const StandingSilenceClock&) = delete;
};

class WifiLiveViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
        fs::copy_file(MS_VIDEO_PNG, program_ / "video.png");
        RegDeleteKey(HKEY_CURRENT_USER, kWifiSettingsKey);
        ResetWifiSettings();
        ResetWifiGlobals();
        setenv("LANG", "en_US.UTF-8", 1);
    }
    void TearDown() override {
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
        dlg_.reset();
        ms::test::Pump();
        ms::ClearTestClock();
        ms::test::ResetSeams();
    }
    // A case that runs its steps once per row starts each from nothing: no box, no recording,
    // an empty video folder; CloseRound ends it.
    void FreshRound() {
        ms::test::ResetSeams();
        ResetWifiGlobals();
        fs::remove_all(Videos());
        fs::create_directories(Videos());
    }
    void CloseRound() {
        SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
        dlg_.reset();
    }
    void Open() {
        dlg_ = std::make_unique<CListingDlg>();
        ASSERT_TRUE(dlg_->Create(IDD_WAVENOR_MAIN));
        ms::test::Pump();
    }
    HWND Item(int id) const { return GetDlgItem(dlg_->m_hWnd, id); }
    void Command(int id) {
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(Item(id)));
    }
    void PressKey(WPARAM vk) {
        PostMessage(dlg_->m_hWnd, WM_KEYDOWN, vk, 0);
        ms::test::Pump();
    }
    std::u16string SizeLine() const { return Text(Item(IDC_VIDEO_SIZE)); }
    // Until the stream has handed on its `n`th frame (to the window and a recording) and waits
    // for the camera's next: a look at the silence clock, which the stream takes only while it
    // waits for the camera. With a StandingSilenceClock only (the looks are counted then), and
    // a camera that sends no more than `n` frames (its hold).
    bool HandedOn(unsigned long long n) {
        if (!PumpUntil([&] { return dlg_->Stream()->FrameCount() == n; }, 60s))
            return false;
        const unsigned long long looks = wifi::LiveStream::SilenceClockLooks();
        return PumpUntil([&] { return wifi::LiveStream::SilenceClockLooks() > looks; }, 60s);
    }
    // Opened and previewed until the 640 x 480 stream's size line shows and frames flow.
    bool OpenAndPreview() {
        Open();
        return PreviewUntilSize(u"640X480") &&
               PumpUntil([&] { return dlg_->Stream()->FrameCount() > 2; },
                         std::chrono::seconds(60));
    }
    // Preview, then the size line once the first frames came.
    bool PreviewUntilSize(const std::u16string& size) {
        ms::test::UseTestTimerClock();
        Command(IDC_PREVIEW);
        const bool shown = UntilSizeLine(size);
        ms::test::UseTestTimerClock(false);
        return shown;
    }
    // The size line, which the first-frame poll (every 3 s) fills once the stream knows the
    // size: with the window's timers on the test clock, each round moves the clock on to the
    // next poll, so the line shows once the frames came, not at the next real poll.
    bool UntilSizeLine(const std::u16string& size) {
        return PumpUntil(
            [&] {
                ms::test::AdvanceTestTimerClock(3s);
                return SizeLine() == size;
            },
            60s);
    }
    fs::path Pictures() const { return program_ / "Favorite" / "Picture"; }
    fs::path Videos() const { return program_ / "Favorite" / "Video"; }
    static std::vector<fs::path> FilesIn(const fs::path& dir) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Starts a recording with the given limit (0: none) through the Recorder Setting.
    void Record(int limit) {
        ms::test::AnswerDialog(IDD_WIFI_RECORDER_SETTING, [limit](HWND dialog) {
            if (limit > 0) {
                SetDlgItemText(dialog, IDC_WR_TIME_LIMIT,
                               ms::FromUtf8(std::to_string(limit)).c_str());
            } else {
                CheckDlgButton(dialog, IDC_WR_TIME_LIMIT_ON, BST_UNCHECKED);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WR_TIME_LIMIT_ON, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WR_TIME_LIMIT_ON)));
            }
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        PressKey(VK_F3);
    }
    // A folder of the program replaced by a file: nothing can be written into it (a read-only
    // folder cannot stop a test that runs as root).
    static void Unwritable(const fs::path& folder) {
        fs::remove_all(folder);
        std::ofstream(folder) << "not a folder";
    }

    fs::path program_;
    std::unique_ptr<CListingDlg> dlg_;
};

} // namespace
