// The road of a still picture through the main window, over the synthetic camera at 640 x 480
// and a clock fixed at 2026-03-07 09:05:01: the Camera command requests a still, the frame
// callback hands the next frame over, and the hand-over composes the frame copied before it
// into a numbered "Still_" picture; the compositor's other modes; what a stopped preview and
// an unwritable picture folder give; every requester's still, each with what it asked for.
#include "capture/AviRecorder.h"
#include "capture/CaptureWnd.h"
#include "capture/GrabberCallbacks.h"
#include "capture/TimedSnapshot.h"
#include "kit/RegistrySettings.h"
#include "kit/SaveFolders.h"
#include "measure/MeasureRecords.h"
#include "shell/MicroscopeDlg.h"
#include "shell/SnapshotOverlays.h"
#include "shell/StillPicture.h"
#include "shell/StillWriter.h"

#include "imaging/DibImage.h"
#include "platform/capture/Poster.h"
#include "platform/services/ServiceSeams.h"
#include "platform/win/core/Handle.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"
#include "tests/shell/StartupPrompt.h"
#include "tests/support/FrameCopy.h"
#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::filesystem::path g_home = mstest::Home();
[[maybe_unused]] const std::filesystem::path g_program =
    mstest::NewProgramDir(mstest::ProgramFiles::None);

using ms::capture::SyntheticCamera;

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

std::u16string U16(const fs::path& p) {
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

int CountShown(const std::u16string& text) {
    const auto& log = ms::test::ShownLog();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& s) {
        return s.kind == ms::test::Shown::MessageBox && s.text == text;
    }));
}

int ShutterSounds() {
    const auto& played = ms::test::PlayedSounds();
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [](const auto& p) { return p.name == u"#181"; }));
}

// The request window of a timed-capture dialog a test runs: passes the series' requests and its
// end on to the main window, as the main window takes them when it runs the dialog itself, and
// counts them, so that a test knows when the series asked or let go.
struct SeriesRelay {
    HWND main = nullptr;
    int requests = 0;
    int overs = 0;
};
SeriesRelay g_relay;

LRESULT RelayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_APP_TIMED_SNAPSHOT && msg != WM_APP_TIMED_SERIES_OVER)
        return DefWindowProc(hwnd, msg, wp, lp);
    const LRESULT result = SendMessage(g_relay.main, msg, wp, lp);
    ++(msg == WM_APP_TIMED_SNAPSHOT ? g_relay.requests : g_relay.overs);
    return result;
}

class SnapshotRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        // The window starts without a device, also when the cases share one process; the
        // test then builds the camera's graph itself.
        ms::capture::UseSyntheticCamera(true);
        SyntheticCamera::Instance().SetDevices({});
        dlg_ = std::make_unique<CMicroscopeDlg>();
        ASSERT_TRUE(mstest::CreateMainWindowPastItsPrompt(*dlg_));

        pictures_ = g_home / ("pictures-" + std::to_string(++counter_));
        fs::create_directories(pictures_);
        SetPictureFolder(pictures_);
        g_imageFormat = 2;
        SYSTEMTIME now{};
        now.wYear = 2026;
        now.wMonth = 3;
        now.wDay = 7;
        now.wDayOfWeek = 6;
        now.wHour = 9;
        now.wMinute = 5;
        now.wSecond = 1;
        ms::SetTestClock(now);

        ms::capture::UseSyntheticCamera(true);
        ms::capture::SyntheticDevice device;
        device.id = "cam";
        device.sizes = ms::capture::SmallSizeFamily();
        device.framesPerSecond = 0; // frames only when the test pushes them
        SyntheticCamera::Instance().SetDevices({device});
        ms::capture::SetPostMessage([this](HWND h, UINT m, WPARAM w, LPARAM l) {
            std::lock_guard lock(mutex_);
            if (h == dlg_->m_hWnd && m == WM_APP_STILL_CAPTURED)
                stills_.push_back({w, l});
            return true;
        });
        g_captureWnd.SetWindows(dlg_->m_hWnd, nullptr);
        ASSERT_EQ(g_captureWnd.CreateDeviceEnumerator(), S_OK);
        ASSERT_TRUE(g_captureWnd.EnumerateDevices() && g_captureWnd.BuildGraph() &&
                    g_captureWnd.ConfigureFormat() && g_captureWnd.Run());
        g_captureWnd.SetResolution(640, 480);
        ASSERT_EQ(g_captureWnd.IsRunning(), 1);
        ASSERT_EQ(g_captureWidth, 640);
        dlg_->ToggleButton(1014)->SetPressed();
        SetDlgItemText(dlg_->m_hWnd, IDC_SCALE, u"");
        dlg_->Stills().SetLister(
            [this] { listed_.push_back(Narrow(dlg_->Stills().State().lastSnapshotPath)); });
    }
    void TearDown() override {
        StillWriter::beforeWriteForTests = nullptr;
        g_captureWnd.ReleaseGraph();
        g_snapEnable = 0;
        ms::capture::SetPostMessage({});
        SyntheticCamera::Instance().ResetToDefault();
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
        FreeFrameBuffer();
        ms::ClearTestClock();
        g_snapshotRequest = 0;
        g_snapshotAsks = 0;
        g_liveView.Change([](LiveViewSnapshot& s) {
            s.showCrossLine = s.showScaleBar = s.showCircleOverlay = 0;
        });
        g_aviPath[0] = 0;
        std::error_code ec;
        fs::permissions(pictures_, fs::perms::owner_all, ec);
        ms::test::ResetSeams();
    }

    void SetPictureFolder(const fs::path& dir) {
        lstrcpyn(g_paths.pictureDir, U16(dir).c_str(), MAX_PATH);
    }
    void Command(int id) {
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, id)));
    }
    // The rows of the frame copied last.
    std::vector<BYTE> CopiedFrame() {
        std::lock_guard lock(g_frameLock);
        if (!g_frameBuffer)
            return {};
        return std::vector<BYTE>(g_frameBuffer, g_frameBuffer + g_frameInfo.biSizeImage);
    }
    // The grabber's copy as it was before a still took it.
    void PutBackCopy(const std::vector<BYTE>& rows) {
        std::lock_guard lock(g_frameLock);
        GrowFrameBuffer(static_cast<int>(rows.size()));
        std::memcpy(g_frameBuffer, rows.data(), rows.size());
        g_frameInfo = FrameHeader(640, 480);
        g_frameRect = RECT{0, 0, 640, 480};
    }
    // Camera between two frames; every hand-over posted reaches the main window as its input
    // hook passes it on, and the stills are written. Returns the rows of the frame the picture
    // must hold: the one after the request.
    std::vector<BYTE> TakePicture(int command = 1005) {
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        Command(command);
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        std::vector<BYTE> expected = CopiedFrame();
        Deliver();
        return expected;
    }
    // TakePicture with the still writer held before it composes the still until `release` is
    // set; returns once the writer holds it.
    std::vector<BYTE> TakeHeldPicture(std::shared_future<void> release) {
        auto entered = std::make_shared<std::promise<void>>();
        StillWriter::beforeWriteForTests = [entered, release](const StillWriter::Still&) {
            entered->set_value();
            release.wait();
        };
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        Command(1005);
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        std::vector<BYTE> expected = CopiedFrame();
        Deliver(false);
        entered->get_future().wait();
        return expected;
    }
    // The hand-overs posted so far reach the main window; `written`: their stills are written
    // and listed too.
    void Deliver(bool written = true) {
        std::vector<std::pair<WPARAM, LPARAM>> stills;
        {
            std::lock_guard lock(mutex_);
            stills.swap(stills_);
        }
        for (auto [source, number] : stills)
            dlg_->OnStillCaptured(source, number);
        handedOver_ += static_cast<int>(stills.size());
        if (written)
            dlg_->FinishStills();
    }

    // A timed series of `frames` pictures 3 s apart from now, its dialog's requests relayed to
    // the main window (SeriesRelay); `script` drives it once it started. True when the dialog
    // closed itself at the series' end.
    bool RunSeries(int frames, const std::function<void(HWND, CTimedCaptureDlg&)>& script) {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = RelayProc;
            wc.lpszClassName = u"SeriesRelay";
            return RegisterClass(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        g_relay = SeriesRelay{dlg_->m_hWnd};
        HWND relay = CreateWindow(u"SeriesRelay", u"relay", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
        EXPECT_NE(relay, nullptr);
        SYSTEMTIME now{};
        now.wYear = 2026, now.wMonth = 3, now.wDay = 7, now.wHour = 9, now.wMinute = 5;
        now.wSecond = 1;
        ms::SetTestClock(now, 1000000);
        CTimedCaptureDlg timed(TessaryTimedCapture(), relay, dlg_.get());
        bool closed = false;
        ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
            SetDlgItemInt(d, IDC_TC_FRAMES, static_cast<UINT>(frames), FALSE);
            SetDlgItemText(d, IDC_TC_MINUTE, u"5");
            SetDlgItemText(d, IDC_TC_SECOND, u"1");
            SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_TC_START, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_TC_START)));
            script(d, timed);
            closed = ms::test::PumpUntil([&] { return !IsWindow(d) || !IsWindowVisible(d); });
        });
        timed.DoModal();
        DestroyWindow(relay);
        return closed;
    }
    size_t HandOversHeld() {
        std::lock_guard lock(mutex_);
        return stills_.size();
    }
    static std::u16string Completed(HWND dialog) {
        WCHAR text[64] = {};
        GetDlgItemText(dialog, IDC_TC_COMPLETED, text, 64);
        return text;
    }
    static int MessageBoxesFrom(size_t first) {
        const auto& log = ms::test::ShownLog();
        int boxes = 0;
        for (size_t i = first; i < log.size(); ++i)
            boxes += log[i].kind == ms::test::Shown::MessageBox;
        return boxes;
    }

    std::unique_ptr<CMicroscopeDlg> dlg_;
    fs::path pictures_;
    std::mutex mutex_;
    std::vector<std::pair<WPARAM, LPARAM>> stills_; // each hand-over's source and number
    std::vector<std::string> listed_;
    int handedOver_ = 0;
    static inline int counter_ = 0;
};

TEST_F(SnapshotRoadTest, CameraWritesTheNextNumberedJpegHoldingTheFrame) {
    fs::create_directories(pictures_ / "old.jpg");
    for (const char* name : {"Still_2024-01-01_100000_N0009.jpg",
                             "Still_2024-01-02_090000_25X_N0010.jpg", "Nature.jpg"})
        std::ofstream(pictures_ / name) << "x";
    SetDlgItemText(dlg_->m_hWnd, IDC_SCALE, u"25");

    const std::vector<BYTE> frame = TakePicture();
    ASSERT_EQ(handedOver_, 1);
    const std::string name = "Still_2026-03-07_090501_25X_N0011.jpg";
    ASSERT_TRUE(fs::exists(pictures_ / name));
    EXPECT_EQ(listed_, std::vector<std::string>{(pictures_ / name).string()});
    EXPECT_EQ(ShutterSounds(), 1);
    EXPECT_EQ(CountShown(u"Picture Error"), 1); // the folder "old.jpg", once per snapshot

    CDibImage picture(U16(pictures_ / name).c_str(), DIBIMAGE_TYPE_JPG);
    ASSERT_TRUE(picture.IsValid());
    ASSERT_EQ(picture.GetWidth(), 640u);
    ASSERT_EQ(picture.GetHeight(), 480u);
    // JPEG of quality 90: every channel stays close to the frame's.
    long long difference = 0;
    const BYTE* rows = picture.GetBits();
    for (size_t i = 0; i < frame.size(); ++i)
        difference += std::abs(int(rows[i]) - int(frame[i]));
    EXPECT_LT(difference / static_cast<long long>(frame.size()), 4);

    // The next one runs on from 11, also with another magnification.
    SetDlgItemText(dlg_->m_hWnd, IDC_SCALE, u"");
    TakePicture();
    EXPECT_TRUE(fs::exists(pictures_ / "Still_2026-03-07_090501_N0012.jpg"));
    EXPECT_EQ(ShutterSounds(), 2);
}

// A written still gives its frame's rows back: they hold no frame (an export finds none, as
// before), and the next still's frame is copied into them, not into memory new to the process.
TEST_F(SnapshotRoadTest, AStillsRowsTakeTheNextStillsCopy) {
    auto buffer = [] {
        std::lock_guard lock(g_frameLock);
        EXPECT_EQ(g_frameInfo.biSizeImage, 0u); // no frame in it
        return std::pair{g_frameBuffer, g_frameBufferCapacity};
    };
    TakePicture();
    const auto [rows, capacity] = buffer();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(capacity, 640 * 480 * 3);
    const std::vector<BYTE> frame = TakePicture();
    EXPECT_EQ(buffer().first, rows);
    CDibImage picture(U16(pictures_ / "Still_2026-03-07_090501_N0002.jpg").c_str(),
                      DIBIMAGE_TYPE_JPG);
    ASSERT_TRUE(picture.IsValid());
    long long difference = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        difference += std::abs(int(picture.GetBits()[i]) - int(frame[i]));
    EXPECT_LT(difference / static_cast<long long>(frame.size()), 4);
}

// Readied when the graph starts (here: when its size changes), the writer clears a killed run's
// leftovers from the picture folder before any still, says nothing of its practice still, and
// leaves the frame grabber memory of the frame's size for the first still's copy.
TEST_F(SnapshotRoadTest, AReadiedWriterClearsTheFolderAheadAndLeavesTheGrabberItsCopy) {
    pid_t child = 0;
    char* const argv[] = {const_cast<char*>("true"), nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "true", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const fs::path half =
        pictures_ / ("Still_2026-01-01_100000_N0005.jpg.tmp-" + std::to_string(child) + "-1");
    const fs::path empty = pictures_ / "Still_2026-01-01_100000_N0006.jpg";
    std::ofstream(half) << "half";
    std::ofstream(empty).flush();
    fs::last_write_time(empty, fs::file_time_type::clock::now() - std::chrono::hours(1));
    FreeFrameBuffer();

    dlg_->Stills().Warm();
    dlg_->FinishStills();
    EXPECT_TRUE(Names(pictures_).empty());
    EXPECT_TRUE(listed_.empty());
    BYTE* readied = nullptr;
    {
        std::lock_guard lock(g_frameLock);
        readied = g_frameBuffer;
        EXPECT_GE(g_frameBufferCapacity, 640 * 480 * 3);
        EXPECT_EQ(g_frameInfo.biSizeImage, 0u); // memory, no frame: never taken for a still
    }
    ASSERT_NE(readied, nullptr);

    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    Command(1005);
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    {
        std::lock_guard lock(g_frameLock);
        EXPECT_EQ(g_frameBuffer, readied);
    }
    Deliver();
    EXPECT_EQ(Names(pictures_), std::set<std::string>{"Still_2026-03-07_090501_N0001.jpg"});
    EXPECT_EQ(listed_.size(), 1u);
}

// One still after another of one size is drawn into the same picture; where a smaller frame does
// not reach, the picture is black again, not the last still.
TEST(StillPictureTest, AKeptPictureIsDrawnOverAnewBlackBeyondASmallerFrame) {
    ms::EnsureApplication();
    auto scene = [](int frameWidth, int frameHeight, BYTE value) {
        StillScene s;
        s.width = 64;
        s.height = 48;
        s.frame.header = FrameHeader(frameWidth, frameHeight);
        const size_t bytes = s.frame.header.biSizeImage;
        s.frame.rows.reset(static_cast<BYTE*>(std::malloc(bytes)));
        std::memset(s.frame.rows.get(), value, bytes);
        return s;
    };
    HBITMAP first = ComposeStill(scene(64, 48, 200));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ComposeStill(scene(32, 24, 100), first), first);
    CDibImage picture(0);
    ASSERT_TRUE(picture.CreateFromBitmap(first));
    // Bottom-up rows: (x, y) from the top.
    auto at = [&](long x, long y) { return picture.GetPixelColor(x, 47 - y, false).rgbGreen; };
    EXPECT_EQ(at(0, 0), 100);
    EXPECT_EQ(at(31, 23), 100);
    EXPECT_EQ(at(32, 0), 0);
    EXPECT_EQ(at(0, 24), 0);
    EXPECT_EQ(at(63, 47), 0);

    HBITMAP other = ComposeStill(scene(32, 24, 100), first);
    EXPECT_EQ(other, first);
    StillScene larger = scene(64, 48, 50);
    larger.width = 80;
    HBITMAP grown = ComposeStill(larger, first);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, first); // a picture of another size is a new one
    DeleteObject(grown);
    DeleteObject(first);
}

// A still's picture is a section whose 32-bit rows the encoders read as they are; its JPEG and
// its BMP hold the bytes that the same still drawn into a device bitmap and read into a 24-bit
// picture gave (overlays with their text, and a width whose rows need padding, included).
TEST(StillPictureTest, AStillIsWrittenInTheBytesOfItsPictureReadInto24Bits) {
    ms::EnsureApplication();
    StillScene scene;
    scene.width = 333;
    scene.height = 250;
    scene.frame.header = FrameHeader(333, 250);
    const size_t bytes = (333 * 3 + 3) / 4 * 4 * 250; // rows padded to 4 bytes, as a DIB's are
    scene.frame.rows.reset(static_cast<BYTE*>(std::malloc(bytes)));
    for (size_t i = 0; i < bytes; ++i)
        scene.frame.rows.get()[i] = static_cast<BYTE>((i * 7) ^ (i >> 9));
    scene.context = PictureDrawContext(1, 1);
    scene.overlays.width = 333;
    scene.overlays.height = 250;
    scene.overlays.crossLine = scene.overlays.scaleBar = scene.overlays.circleTemplate = 1;
    scene.overlays.liveScale = 25;
    scene.overlays.zoomRate = 20;
    scene.unit = u"mm";

    HBITMAP still = ComposeStill(scene);
    ASSERT_NE(still, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObject(still, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_NE(section.dsBm.bmBits, nullptr);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP device = CreateCompatibleBitmap(dc, 333, 250);
    DeleteDC(dc);
    ASSERT_EQ(ComposeStill(scene, device), device);

    for (const bool jpeg : {true, false}) {
        SCOPED_TRACE(jpeg ? "JPEG" : "BMP");
        CDibImage picture(0);
        ASSERT_TRUE(picture.CreateFromBitmap(device));
        picture.SetJpegLevel(90);
        BYTE* expected = nullptr;
        long size = 0;
        ASSERT_TRUE(picture.Encode(expected, size, jpeg ? DIBIMAGE_TYPE_JPG : DIBIMAGE_TYPE_BMP));
        const std::string old(reinterpret_cast<char*>(expected), static_cast<size_t>(size));
        std::free(expected);

        const fs::path file = g_home / (jpeg ? "bytes.jpg" : "bytes.bmp");
        ASSERT_TRUE(WriteStillPicture(still, U16(file), jpeg));
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written.size(), old.size());
        EXPECT_TRUE(written == old);
    }
    // A bitmap whose rows the encoders cannot read as they are is refused, not half written.
    EXPECT_FALSE(WriteStillPicture(device, U16(g_home / "device.jpg"), true));
    EXPECT_FALSE(fs::exists(g_home / "device.jpg"));
    // A write the system refuses midway (the process's file size limit here, as a full disk
    // would) fails with the system's reason and leaves no file.
    {
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = WriteStillPicture(still, U16(g_home / "limited.bmp"), false);
        const std::u16string reason = ms::LastErrorReason();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
        EXPECT_EQ(ms::ToUtf8(reason), std::strerror(EFBIG));
        EXPECT_FALSE(fs::exists(g_home / "limited.bmp"));
    }
    DeleteObject(device);
    DeleteObject(still);
}

TEST_F(SnapshotRoadTest, BmpSnapshotsNumberAmongTheBmpFilesAndHoldTheFrameExactly) {
    std::ofstream(pictures_ / "Still_2024-01-01_100000_N0009.jpg") << "x";
    g_imageFormat = 1;
    const std::vector<BYTE> first = TakePicture();
    TakePicture();
    EXPECT_EQ(Names(pictures_), (std::set<std::string>{"Still_2024-01-01_100000_N0009.jpg",
                                                       "Still_2026-03-07_090501_N0001.bmp",
                                                       "Still_2026-03-07_090501_N0002.bmp"}));
    EXPECT_EQ(fs::file_size(pictures_ / "Still_2026-03-07_090501_N0001.bmp"), 921654u);
    CDibImage picture(U16(pictures_ / "Still_2026-03-07_090501_N0001.bmp").c_str(),
                      DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    ASSERT_EQ(first.size(), 640u * 480u * 3u);
    // The frame that saw the request, exactly.
    EXPECT_EQ(std::memcmp(picture.GetBits(), first.data(), first.size()), 0);
}

// The still is composed, encoded and written off the UI thread: while it is held up, the hand-over
// has returned and every new frame reaches the preview; once written it is listed and heard.
TEST_F(SnapshotRoadTest, ThePreviewTakesEveryFrameWhileAStillIsWritten) {
    g_imageFormat = 1;
    std::promise<void> release;
    const std::vector<BYTE> still = TakeHeldPicture(release.get_future().share());
    ASSERT_EQ(handedOver_, 1);

    const HWND preview = GetDlgItem(dlg_->m_hWnd, IDC_PREVIEW);
    QImage shown = ms::test::PresentedPicture(preview);
    ASSERT_FALSE(shown.isNull());
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        const QImage next = ms::test::PresentedPicture(preview);
        EXPECT_NE(next, shown) << frame;
        shown = next;
    }
    const fs::path file = pictures_ / "Still_2026-03-07_090501_N0001.bmp";
    EXPECT_EQ(fs::file_size(file), 0u) << "the name is taken, the picture not yet written";
    EXPECT_TRUE(listed_.empty());
    EXPECT_EQ(ShutterSounds(), 0);

    release.set_value();
    dlg_->FinishStills();
    EXPECT_EQ(listed_, std::vector<std::string>{file.string()});
    EXPECT_EQ(ShutterSounds(), 1);
    CDibImage picture(U16(file).c_str(), DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(std::memcmp(picture.GetBits(), still.data(), still.size()), 0);
    // The still took the grabber's copy of its frame, and the frames shown meanwhile were not
    // copied.
    EXPECT_TRUE(CopiedFrame().empty());
}

// The still is composed on the still writer's thread from what its hand-over took: the live
// measurements, the guides and the overlays as they stood then, drawn exactly as the UI thread
// draws the export picture of the same frame; what changes while the still waits to be
// composed, and what the UI thread draws meanwhile, changes nothing in it.
TEST_F(SnapshotRoadTest, AStillHoldsTheMeasurementsAndOverlaysOfItsHandOver) {
    g_imageFormat = 1;
    {
        LiveListsLock lock;
        auto line = std::make_unique<CMeasureRecord>();
        line->m_kind = LIVE_LINE;
        line->m_points = {{100, 100}, {300, 100}, {150, 80}};
        line->m_labels.emplace_back(u"L:5.926mm");
        line->m_labelFont.lfHeight = 14;
        line->m_lineColor = RGB(0, 255, 0);
        lock.Shapes().Add(std::move(line));
        auto angle = std::make_unique<CPolylineRecord>(); // labelled in the DC's own font
        angle->m_kind = GUIDE_COORDINATE_ANGLE;
        angle->m_points = {{320, 240}, {520, 240}, {320, 40}};
        lock.Polylines().Add(std::move(angle));
    }
    const struct Clear {
        ~Clear() { DeleteAllLiveShapes(); }
    } clear;
    g_liveView.Change([](LiveViewSnapshot& s) { s.showCrossLine = s.showScaleBar = 1; });
    g_captureWnd.m_liveScale = 25;
    g_captureWnd.m_liveZoom = 20;

    std::promise<void> release;
    PutBackCopy(TakeHeldPicture(release.get_future().share()));
    ASSERT_EQ(handedOver_, 1);

    const fs::path exported = Narrow(g_paths.programDir) + "/10000.bmp";
    auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(dlg_->SaveSnapshot(1), 1); // the same frame and state, composed on this thread
    const std::string expected = bytes(exported);
    // Another state, drawn on this thread while the writer composes.
    DeleteAllLiveShapes();
    g_liveView.Change([](LiveViewSnapshot& s) { s.showCrossLine = 0; });
    g_captureWnd.m_liveScale = 50;
    release.set_value();
    ASSERT_EQ(dlg_->SaveSnapshot(1), 1);
    dlg_->FinishStills();

    const fs::path still = pictures_ / "Still_2026-03-07_090501_N0001.bmp";
    ASSERT_EQ(listed_, std::vector<std::string>{still.string()});
    EXPECT_TRUE(bytes(still) == expected) << "the still differs from the export of its state";
    EXPECT_FALSE(bytes(exported) == expected) << "the state after the hand-over was the same";
    CDibImage picture(U16(still).c_str(), DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    auto colour = [&](int x, int y) {
        const RGBQUAD c = picture.GetPixelColor(x, 479 - y, false);
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    };
    EXPECT_EQ(colour(200, 100), RGB(0, 255, 0)); // the measured line
    EXPECT_EQ(colour(5, 240), RGB(255, 0, 0));   // the scale bar over the cross line
}

// A picture of the next still's name that appears after the folder was looked through, in a
// way its time does not show (a coarse clock), is never replaced: the still takes the next
// free number.
TEST_F(SnapshotRoadTest, APictureOfTheNextNameThatAppearedMeanwhileIsNotOverwritten) {
    g_imageFormat = 1;
    TakePicture();
    ASSERT_TRUE(fs::exists(pictures_ / "Still_2026-03-07_090501_N0001.bmp"));
    const auto stamp = fs::last_write_time(pictures_);
    std::ofstream(pictures_ / "Still_2026-03-07_090501_N0002.bmp") << "theirs";
    fs::last_write_time(pictures_, stamp);

    TakePicture();
    EXPECT_EQ(Names(pictures_), (std::set<std::string>{"Still_2026-03-07_090501_N0001.bmp",
                                                       "Still_2026-03-07_090501_N0002.bmp",
                                                       "Still_2026-03-07_090501_N0003.bmp"}));
    EXPECT_EQ(fs::file_size(pictures_ / "Still_2026-03-07_090501_N0002.bmp"), 6u);
    EXPECT_EQ(fs::file_size(pictures_ / "Still_2026-03-07_090501_N0003.bmp"), 921654u);
    EXPECT_EQ(listed_.size(), 2u);
    EXPECT_EQ(ShutterSounds(), 2);
}

// A still written counts in the kept scan of the folder, so the next still is numbered
// without looking through the folder again: a picture added meanwhile whose change the
// folder's time does not show goes unseen (a look would number the still after it).
TEST_F(SnapshotRoadTest, TheNextStillIsNumberedFromTheKeptScanWithoutALook) {
    g_imageFormat = 1;
    TakePicture();
    ASSERT_TRUE(fs::exists(pictures_ / "Still_2026-03-07_090501_N0001.bmp"));
    const auto stamp = fs::last_write_time(pictures_);
    std::ofstream(pictures_ / "Still_2026-03-07_090501_N0050.bmp") << "theirs";
    fs::last_write_time(pictures_, stamp);

    TakePicture();
    EXPECT_TRUE(fs::exists(pictures_ / "Still_2026-03-07_090501_N0002.bmp"));
    EXPECT_FALSE(fs::exists(pictures_ / "Still_2026-03-07_090501_N0051.bmp"));
}

// The same with the folder looked through ahead, off the UI thread: the look's number is
// taken, and the picture that appeared since is still not replaced.
TEST_F(SnapshotRoadTest, APictureThatAppearedAfterTheLookAheadIsNotOverwritten) {
    g_imageFormat = 1;
    const auto stamp = fs::last_write_time(pictures_);
    dlg_->Stills().WarmNumbering();
    dlg_->Stills().Numbering().WaitWarmed();
    std::ofstream(pictures_ / "Still_2026-03-07_090501_N0001.bmp") << "theirs";
    fs::last_write_time(pictures_, stamp);

    TakePicture();
    EXPECT_EQ(Names(pictures_), (std::set<std::string>{"Still_2026-03-07_090501_N0001.bmp",
                                                       "Still_2026-03-07_090501_N0002.bmp"}));
    EXPECT_EQ(fs::file_size(pictures_ / "Still_2026-03-07_090501_N0001.bmp"), 6u);
    EXPECT_EQ(fs::file_size(pictures_ / "Still_2026-03-07_090501_N0002.bmp"), 921654u);
    EXPECT_EQ(listed_, std::vector<std::string>{Narrow(U16(pictures_)) +
                                                "/Still_2026-03-07_090501_N0002.bmp"});
}

// Half-written stills that a killed run left (temporary files of a process no longer running)
// go with the first still written into the folder; another's files and those of a running
// process stay. Later stills do not look through the folder for them again.
TEST_F(SnapshotRoadTest, AKilledRunsHalfWrittenStillsAreRemovedOnceByTheFirstStill) {
    pid_t child = 0;
    char* const argv[] = {const_cast<char*>("true"), nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "true", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), running = std::to_string(::getppid());
    const std::set<std::string> gone{"Still_2026-01-01_100000_N0005.jpg.tmp-" + dead + "-3",
                                     "Still_2026-01-01_100000_N0006.BMP.tmp-" + dead + "-4"};
    const std::set<std::string> kept{"Still_2026-01-01_100000_N0007.jpg.tmp-" + running + "-1",
                                     "notes.txt.tmp-" + dead + "-1"};
    for (const auto& names : {gone, kept})
        for (const auto& name : names)
            std::ofstream(pictures_ / name) << "half";

    TakePicture();
    std::set<std::string> expected = kept;
    expected.insert("Still_2026-03-07_090501_N0001.jpg");
    EXPECT_EQ(Names(pictures_), expected);

    const std::string later = "Still_2026-01-01_100000_N0008.jpg.tmp-" + dead + "-5";
    std::ofstream(pictures_ / later) << "half";
    TakePicture();
    expected.insert({later, "Still_2026-03-07_090501_N0002.jpg"});
    EXPECT_EQ(Names(pictures_), expected);
}

// A run killed after a still's name was taken (an empty file, so that no other file takes it)
// and before its picture was written leaves an empty still. The next run removes it with its
// first still into the folder; pictures, other empty files and links stay.
TEST_F(SnapshotRoadTest, AStillLeftEmptyByAKillIsRemovedByTheNextRun) {
    // The runs are this test again in child processes, on the parent's picture folder.
    if (const char* role = std::getenv("MS_STILL_RUN")) {
        SetPictureFolder(std::getenv("MS_STILL_FOLDER"));
        if (std::string(role) == "killed")
            StillWriter::beforeWriteForTests = [](const StillWriter::Still&) {
                ::kill(::getpid(), SIGKILL); // the name is taken, the picture not yet written
            };
        TakePicture();
        return;
    }
    auto run = [&](const char* role) {
        const std::string filter =
            std::string("--gtest_filter=") +
            ::testing::UnitTest::GetInstance()->current_test_suite()->name() + "." +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const fs::path tmp = g_home / (std::string("run-") + role);
        fs::create_directories(tmp);
        std::vector<std::string> env{std::string("MS_STILL_RUN=") + role,
                                     "MS_STILL_FOLDER=" + pictures_.string(),
                                     "TMPDIR=" + tmp.string()}; // its home goes with ours
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = fs::read_symlink("/proc/self/exe").string();
        char* const argv[] = {exe.data(), const_cast<char*>(filter.c_str()), nullptr};
        pid_t child = 0;
        EXPECT_EQ(::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return status;
    };
    std::ofstream(pictures_ / "Still_2026-01-01_100000_N0000.jpg") << "theirs";
    std::ofstream(pictures_ / "empty.jpg").flush();
    fs::create_symlink("empty.jpg", pictures_ / "Still_link.jpg");

    int status = run("killed");
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const fs::path left = pictures_ / "Still_2026-03-07_090501_N0001.jpg";
    ASSERT_TRUE(fs::exists(left));
    EXPECT_EQ(fs::file_size(left), 0u);

    status = run("next");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Names(pictures_),
              (std::set<std::string>{"Still_2026-01-01_100000_N0000.jpg", "empty.jpg",
                                     "Still_link.jpg", "Still_2026-03-07_090501_N0002.jpg"}));
    EXPECT_GT(fs::file_size(pictures_ / "Still_2026-03-07_090501_N0002.jpg"), 0u);
}

TEST_F(SnapshotRoadTest, AStillRequestedJustBeforeASizeChangeIsAWholeFrameOfTheNewSize) {
    g_imageFormat = 1;
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam")); // 640 x 480
    Command(1005);
    g_captureWnd.SetResolution(1280, 1024);
    ASSERT_EQ(g_captureWnd.IsRunning(), 1);
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    {
        // The header published is the one of the bits beside it.
        std::lock_guard lock(g_frameLock);
        EXPECT_EQ(g_frameInfo.biWidth, 1280);
        EXPECT_EQ(g_frameInfo.biHeight, 1024);
        ASSERT_GE(static_cast<DWORD>(g_frameBufferCapacity), g_frameInfo.biSizeImage);
    }
    // The first frame of the new size is the still.
    const std::vector<BYTE> first = CopiedFrame();
    Deliver();
    ASSERT_EQ(handedOver_, 1);
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    Deliver();
    EXPECT_EQ(handedOver_, 1);
    const fs::path still = pictures_ / "Still_2026-03-07_090501_N0001.bmp";
    ASSERT_EQ(Names(pictures_), std::set<std::string>{still.filename().string()});
    CDibImage picture(U16(still).c_str(), DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    ASSERT_EQ(picture.GetWidth(), 1280u);
    ASSERT_EQ(picture.GetHeight(), 1024u);
    ASSERT_EQ(first.size(), 1280u * 1024u * 3u);
    EXPECT_EQ(std::memcmp(picture.GetBits(), first.data(), first.size()), 0);
}

TEST_F(SnapshotRoadTest, TheScaleBarIsBurntInWhereTheRulerBelongs) {
    g_imageFormat = 1;
    g_liveView.Change([](LiveViewSnapshot& s) { s.showScaleBar = 1; });
    g_captureWnd.m_liveScale = 25;
    g_captureWnd.m_liveZoom = 20;
    const std::vector<BYTE> frame = TakePicture();
    CDibImage picture(U16(pictures_ / "Still_2026-03-07_090501_N0001.bmp").c_str(),
                      DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    // Rows of the picture are stored bottom-up: the screen row y is row 479 - y.
    auto red = [&](int x, int y) {
        const RGBQUAD c = picture.GetPixelColor(x, 479 - y, false);
        return c.rgbRed == 255 && c.rgbGreen == 0 && c.rgbBlue == 0;
    };
    auto asFrame = [&](int x, int y) {
        const RGBQUAD c = picture.GetPixelColor(x, 479 - y, false);
        const BYTE* f = &frame[static_cast<size_t>(479 - y) * 1920 + static_cast<size_t>(x) * 3];
        return c.rgbBlue == f[0] && c.rgbGreen == f[1] && c.rgbRed == f[2];
    };
    for (int x : {0, 100, 319, 321, 639})
        EXPECT_TRUE(red(x, 240)) << x;
    for (int y : {0, 120, 479})
        EXPECT_TRUE(red(320, y)) << y;
    // Ticks every 6 pixels from the centre, from 6 above the line to 5 below it.
    for (int x : {326, 332, 314, 308, 320 + 6 * 40}) {
        EXPECT_TRUE(red(x, 234)) << x;
        EXPECT_TRUE(red(x, 245)) << x;
        EXPECT_TRUE(asFrame(x, 247)) << x;
    }
    for (int x : {329, 335, 305})
        EXPECT_TRUE(asFrame(x, 234)) << x;
    EXPECT_TRUE(asFrame(5, 5));
}

TEST_F(SnapshotRoadTest, CameraWithThePreviewStoppedSaysSoAndTakesNothing) {
    dlg_->ToggleButton(1014)->ClearPressed();
    TakePicture();
    EXPECT_EQ(handedOver_, 0);
    EXPECT_EQ(g_snapshotRequest.load(), 0);
    EXPECT_EQ(CountShown(u"Please return to the preview state"), 1);
    EXPECT_TRUE(Names(pictures_).empty());
    EXPECT_EQ(ShutterSounds(), 0);

    // The timed capture says so too, with its own English text under the same key.
    Command(1007);
    EXPECT_EQ(CountShown(u"Please select a picture or video"), 1);
    for (const auto& shown : ms::test::ShownLog())
        EXPECT_NE(shown.templateId, static_cast<UINT>(IDD_TIMED_CAPTURE));
}

TEST_F(SnapshotRoadTest, ASnapshotThatCannotBeWrittenIsNeitherListedNorHeard) {
    // A read-only folder; for root, whom permissions do not stop, a folder below a file.
    fs::path folder = pictures_ / "locked";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() == 0) {
        std::ofstream(pictures_ / "file") << "x";
        folder = pictures_ / "file" / "Picture";
    }
    SetPictureFolder(folder);
    g_imageFormat = 1;
    TakePicture();
    EXPECT_EQ(handedOver_, 1);
    EXPECT_TRUE(listed_.empty());
    EXPECT_EQ(ShutterSounds(), 0);
    EXPECT_FALSE(fs::exists(dlg_->Stills().State().lastSnapshotPath[0]
                                ? Narrow(dlg_->Stills().State().lastSnapshotPath)
                                : "/"));
    if (fs::is_directory(folder)) {
        EXPECT_TRUE(Names(folder).empty());
    }
    // The message names the picture and why the system refused it.
    const auto& log = ms::test::ShownLog();
    ASSERT_FALSE(log.empty());
    const std::u16string reason =
        ms::FromUtf8(std::strerror(fs::is_directory(folder) ? EACCES : ENOTDIR));
    EXPECT_EQ(log.back().text, u"Picture Error\n" +
                                   std::u16string(dlg_->Stills().State().lastSnapshotPath) + u"\n" +
                                   reason);
    EXPECT_EQ(dlg_->SaveSnapshot(0), 0);
    EXPECT_EQ(log.back().text.substr(log.back().text.rfind(u'\n') + 1), reason);
}

TEST_F(SnapshotRoadTest, ExportRecordingThumbnailFreezeAndComposeOnlyModes) {
    ASSERT_TRUE(mstest::CopyNextFrame("cam")); // as the export and the recording ask for it
    const fs::path program = Narrow(g_paths.programDir);

    EXPECT_EQ(dlg_->SaveSnapshot(1), 1);
    EXPECT_EQ(fs::file_size(program / "10000.bmp"), 921654u);
    fs::resize_file(program / "10000.bmp", 10);
    EXPECT_EQ(dlg_->SaveSnapshot(1), 1); // overwritten on every call
    EXPECT_EQ(fs::file_size(program / "10000.bmp"), 921654u);

    const std::string avi = (pictures_ / "20260307090501.avi").string();
    lstrcpyn(g_aviPath, U16(avi).c_str(), MAX_PATH);
    EXPECT_EQ(dlg_->SaveSnapshot(2), 1);
    EXPECT_EQ(fs::file_size(avi + ".bmp"), 921654u);

    EXPECT_EQ(dlg_->SaveSnapshot(3), 1);
    EXPECT_EQ(Narrow(dlg_->Stills().State().lastSnapshotPath),
              (pictures_ / "Still_2026-03-07_090501_N0001.jpg").string());
    EXPECT_EQ(Names(pictures_), std::set<std::string>{"20260307090501.avi.bmp"});

    // Live measuring asked for a frozen frame: the still is kept, not saved, and makes no sound.
    dlg_->Stills().State().freezeRequest = 1;
    const std::vector<BYTE> frame = CopiedFrame();
    dlg_->OnStillCaptured(0, 0);
    EXPECT_EQ(dlg_->Stills().State().freezeRequest.load(), 0);
    ASSERT_TRUE(dlg_->Measuring().FrozenImage() && dlg_->Measuring().FrozenImage()->IsValid());
    EXPECT_EQ(dlg_->Measuring().FrozenImage()->GetWidth(), 640u);
    EXPECT_EQ(std::memcmp(dlg_->Measuring().FrozenImage()->GetBits(), frame.data(), frame.size()),
              0);
    EXPECT_EQ(Names(pictures_).size(), 1u);
    EXPECT_TRUE(listed_.empty());
    EXPECT_EQ(ShutterSounds(), 0);
}

TEST_F(SnapshotRoadTest, ClockOpensTheTimedCaptureWhoseRequestsTakeStills) {
    ms::test::PressInDialog(IDD_TIMED_CAPTURE, IDCANCEL);
    Command(1007);
    ms::test::PressInDialog(IDD_VIDEO_SETTING, IDCANCEL);
    Command(1016);
    // The calibration reminder may come up on its start-up timer first when the build is slow
    // (ThreadSanitizer); it is neither command's.
    std::vector<UINT> dialogs;
    for (const auto& shown : ms::test::ShownLog())
        if (shown.kind == ms::test::Shown::Dialog && shown.templateId != IDD_CALIBRATE_PROMPT)
            dialogs.push_back(shown.templateId);
    EXPECT_EQ(dialogs, (std::vector<UINT>{IDD_TIMED_CAPTURE, IDD_VIDEO_SETTING}));

    // The worker's request takes a still as Camera does, but makes no sound of its own.
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    PostMessage(dlg_->m_hWnd, WM_APP_TIMED_SNAPSHOT, 0, 0);
    ASSERT_TRUE(ms::test::PumpUntil([] { return g_snapshotRequest.load() == 1; }));
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    Deliver();
    EXPECT_EQ(handedOver_, 1);
    EXPECT_EQ(listed_.size(), 1u);
    EXPECT_EQ(ShutterSounds(), 0);
}

// A timed series in which pictures cannot be taken: "Completed" counts the stills written, as
// many as the folder holds, and one message when the series is over says how many were not
// taken and why: a picture that got no frame before the next was due, one whose folder takes no
// file, and the last one, still without a frame when its interval has passed, which is then let
// go, so that no picture comes after the series.
TEST_F(SnapshotRoadTest, ATimedSeriesCountsTheStillsWrittenAndSaysTheOthersOnce) {
    SYSTEMTIME now{};
    now.wYear = 2026, now.wMonth = 3, now.wDay = 7, now.wHour = 9, now.wMinute = 5, now.wSecond = 1;
    ms::SetTestClock(now, 1000000);
    // A read-only folder; for root, whom permissions do not stop, a folder below a file.
    fs::path locked = g_home / ("locked-" + std::to_string(counter_));
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() == 0) {
        std::ofstream(g_home / ("file-" + std::to_string(counter_))) << "x";
        locked = g_home / ("file-" + std::to_string(counter_)) / "Picture";
    }
    const auto requested = [] { return g_snapshotRequest.load() == 1; };
    std::u16string completed[3], notWritten;
    bool closed = false;
    ms::test::AnswerDialog(IDD_TIMED_CAPTURE, [&](HWND d) {
        auto* timed = dynamic_cast<CTimedCaptureDlg*>(CWnd::FromHandlePermanent(d));
        ASSERT_NE(timed, nullptr);
        auto field = [&](int id) {
            WCHAR text[64] = {};
            GetDlgItemText(d, id, text, 64);
            return std::u16string(text);
        };
        SetDlgItemText(d, IDC_TC_FRAMES, u"4");
        SetDlgItemText(d, IDC_TC_MINUTE, u"5");
        SetDlgItemText(d, IDC_TC_SECOND, u"1");
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_TC_START, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_TC_START)));
        // 1: written.
        ASSERT_TRUE(ms::test::PumpUntil(requested));
        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        Deliver();
        completed[0] = field(IDC_TC_COMPLETED);
        // 2: the camera sends nothing until the next picture is due.
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(ms::test::PumpUntil(requested));
        // 3: its frame comes, but the folder takes no file.
        SetPictureFolder(locked);
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(ms::test::PumpUntil([&] { return timed->Tally().Answered() == 2; }));
        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        Deliver();
        notWritten = dlg_->Stills().State().lastSnapshotPath;
        EXPECT_EQ(timed->Tally().Answered(), 3);
        completed[1] = field(IDC_TC_COMPLETED);
        // 4: no frame before the series is over.
        SetPictureFolder(pictures_);
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(ms::test::PumpUntil(requested));
        completed[2] = field(IDC_TC_COMPLETED);
        for (const auto& shown : ms::test::ShownLog())
            EXPECT_NE(shown.kind, ms::test::Shown::MessageBox) << Narrow(shown.text);
        ms::AdvanceTestClock(3000);
        closed = ms::test::PumpUntil([&] { return !IsWindow(d) || !IsWindowVisible(d); });
    });
    Command(1007);
    EXPECT_TRUE(closed);
    EXPECT_EQ(completed[0], u"1");
    EXPECT_EQ(completed[1], u"1");
    EXPECT_EQ(completed[2], u"1");
    EXPECT_EQ(Names(pictures_).size(), 1u);
    EXPECT_EQ(listed_.size(), 1u);
    const std::u16string reason =
        ms::FromUtf8(std::strerror(fs::is_directory(locked) ? EACCES : ENOTDIR));
    int boxes = 0;
    for (const auto& shown : ms::test::ShownLog())
        boxes += shown.kind == ms::test::Shown::MessageBox;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ms::test::ShownLog().back().text, u"Completed: 1 / 4\n"
                                                u"Not taken, no picture came from the camera: 2\n"
                                                u"Not taken, the file could not be written: 1\n" +
                                                    notWritten + u"\n" + reason);
    // The request of the last picture went with the series: a frame now is no still.
    EXPECT_EQ(g_snapshotRequest.load(), 0);
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    Deliver();
    EXPECT_EQ(handedOver_, 2);
    EXPECT_EQ(Names(pictures_).size(), 1u);
    std::error_code ec;
    fs::permissions(locked, fs::perms::owner_all, ec);
}

// A picture's frame is handed over (the frame callback took the request and posted it) but
// reaches the main window only after the series went on: the next picture was asked for, or the
// last interval passed and the series let go. Each hand-over is its own picture's, written and
// counted inside the series, which waits for it at its end; no still comes after the series.
TEST_F(SnapshotRoadTest, AFrameHandedOverBeforeTheSeriesGoesOnOrEndsIsItsPicture) {
    std::u16string completed[2];
    int answeredAtTheEnd = -1;
    bool openAtTheEnd = false;
    const bool closed = RunSeries(2, [&](HWND d, CTimedCaptureDlg& timed) {
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_relay.requests == 1; }));
        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        ASSERT_EQ(HandOversHeld(), 1u);
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_relay.requests == 2; }));
        EXPECT_EQ(g_snapshotRequest.load(), 1); // the second picture waits for the next frame
        Deliver();
        completed[0] = Completed(d);

        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        ASSERT_EQ(HandOversHeld(), 1u);
        ms::AdvanceTestClock(3000);
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_relay.overs == 1; }));
        ms::test::Pump();
        openAtTheEnd = IsWindowVisible(d);
        answeredAtTheEnd = timed.Tally().Answered();
        Deliver();
        completed[1] = Completed(d);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(openAtTheEnd);
    EXPECT_EQ(answeredAtTheEnd, 1);
    EXPECT_EQ(completed[0], u"1");
    EXPECT_EQ(completed[1], u"2");
    EXPECT_EQ(MessageBoxesFrom(0), 0);
    EXPECT_EQ(Names(pictures_), (std::set<std::string>{"Still_2026-03-07_090504_N0001.jpg",
                                                       "Still_2026-03-07_090507_N0002.jpg"}));
    EXPECT_EQ(listed_.size(), 2u);
    EXPECT_EQ(g_snapshotRequest.load(), 0);
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    Deliver();
    EXPECT_EQ(handedOver_, 2);
}

// Live measuring waits for a frozen frame (the tool was chosen while the camera sent nothing)
// when a series asks for its picture: both get a frame. The first frame becomes the frozen
// still and the picture takes the next; without a frame before the series is over the picture
// missed its time, and the freeze still gets the next frame.
TEST_F(SnapshotRoadTest, AFreezePendingWhenTheSeriesAsksLeavesItsPictureAFrame) {
    for (const bool frameInTime : {true, false}) {
        SCOPED_TRACE(frameInTime);
        const size_t shown = ms::test::ShownLog().size();
        const size_t listed = listed_.size();
        const size_t pictures = Names(pictures_).size();
        dlg_->Stills().State().frozen.reset();
        // As live measuring asks when a tool is chosen.
        dlg_->Stills().State().freezeRequest = 1;
        RaiseStillRequest(0);
        std::vector<BYTE> frozen;
        std::u16string completed;
        const bool closed = RunSeries(1, [&](HWND d, CTimedCaptureDlg&) {
            ASSERT_TRUE(ms::test::PumpUntil([] { return g_relay.requests == 1; }));
            if (frameInTime) {
                ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
                frozen = CopiedFrame();
                Deliver();
                EXPECT_EQ(dlg_->Stills().State().freezeRequest.load(), 0);
                EXPECT_EQ(g_snapshotRequest.load(), 1);
                ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
                Deliver();
                completed = Completed(d);
            }
            ms::AdvanceTestClock(3000);
        });
        EXPECT_TRUE(closed);
        if (!frameInTime) {
            // The request stays for the freeze.
            EXPECT_EQ(g_snapshotRequest.load(), 1);
            ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
            frozen = CopiedFrame();
            Deliver();
            EXPECT_EQ(dlg_->Stills().State().freezeRequest.load(), 0);
        }
        CDibImage* image = dlg_->Stills().State().frozen.get();
        ASSERT_TRUE(image && image->IsValid());
        ASSERT_EQ(frozen.size(), 640u * 480u * 3u);
        EXPECT_EQ(std::memcmp(image->GetBits(), frozen.data(), frozen.size()), 0);
        EXPECT_EQ(listed_.size() - listed, frameInTime ? 1u : 0u);
        EXPECT_EQ(Names(pictures_).size() - pictures, frameInTime ? 1u : 0u);
        if (frameInTime) {
            EXPECT_EQ(completed, u"1");
            EXPECT_EQ(MessageBoxesFrom(shown), 0);
        } else {
            ASSERT_EQ(MessageBoxesFrom(shown), 1);
            EXPECT_EQ(ms::test::ShownLog().back().text,
                      u"Completed: 0 / 1\nNot taken, no picture came from the camera: 1");
        }
        EXPECT_EQ(g_snapshotRequest.load(), 0);
    }
}

// Each still plays what its own request asked for: after an F2, whose still plays the shutter,
// a timed picture's still and one of the device's button are silent, and only the button's
// hand-over says it was the button's (the capture starts again after it). No request is lost
// to another's: the button pressed while a series' picture waits for its frame, the series
// then letting that picture go, and a Camera press that an export's picture comes between
// each still get their frame.
TEST_F(SnapshotRoadTest, EveryStillRequestGetsAFrameAndOnlyWhatItAskedFor) {
    g_captureWnd.SetSnapshotEnabled(1);
    ASSERT_EQ(g_captureWnd.IsRunning(), 1);
    // The next frame is handed over: the bits its hand-over carries, once it reached the main
    // window and its still was written; -1 when no hand-over came.
    const auto handOver = [&] {
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        std::vector<std::pair<WPARAM, LPARAM>> made;
        {
            std::lock_guard lock(mutex_);
            made = stills_;
        }
        Deliver();
        return made.size() == 1 ? static_cast<int>(made.front().first) : -1;
    };
    TakePicture();
    ASSERT_EQ(listed_.size(), 1u);
    EXPECT_EQ(ShutterSounds(), 1);

    PostMessage(dlg_->m_hWnd, WM_APP_TIMED_SNAPSHOT, 0, 0);
    ASSERT_TRUE(ms::test::PumpUntil([] { return g_snapshotRequest.load() == 1; }));
    EXPECT_EQ(handOver(), 0);
    EXPECT_EQ(listed_.size(), 2u);
    EXPECT_EQ(ShutterSounds(), 1);

    // The button's press goes with the frame after the one that brings it.
    ASSERT_TRUE(SyntheticCamera::Instance().PressStillButton("cam"));
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    EXPECT_EQ(handOver(), kStillFromButton);
    EXPECT_EQ(listed_.size(), 3u);
    EXPECT_EQ(ShutterSounds(), 1);
    EXPECT_EQ(g_captureWnd.IsRunning(), 1);

    ASSERT_TRUE(SyntheticCamera::Instance().PressStillButton("cam"));
    ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
    const size_t shown = ms::test::ShownLog().size();
    EXPECT_TRUE(RunSeries(1, [](HWND, CTimedCaptureDlg&) {
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_relay.requests == 1; }));
        ms::AdvanceTestClock(3000); // no frame came: the series lets its picture go
        ASSERT_TRUE(ms::test::PumpUntil([] { return g_relay.overs == 1; }));
    }));
    ASSERT_EQ(MessageBoxesFrom(shown), 1);
    EXPECT_EQ(ms::test::ShownLog().back().text,
              u"Completed: 0 / 1\nNot taken, no picture came from the camera: 1");
    EXPECT_EQ(g_snapshotRequest.load(), 1);
    EXPECT_EQ(handOver(), kStillFromButton);
    EXPECT_EQ(listed_.size(), 4u);
    EXPECT_EQ(ShutterSounds(), 1);

    ASSERT_TRUE(mstest::CopyNextFrame("cam")); // as the export asks for its frame
    Command(1005);
    EXPECT_EQ(dlg_->SaveSnapshot(1), 1);
    EXPECT_EQ(handOver(), kStillShutter);
    EXPECT_EQ(listed_.size(), 5u);
    EXPECT_EQ(ShutterSounds(), 2);
}

// F2 or the device's button and a measuring tool chosen before the same frame: that frame
// becomes the frozen one and the still asked is made of it, with what its request asked for
// (the shutter, the capture going on after the button's still). So too when the still's frame
// was handed over before the tool was chosen but reaches the main window after it: the freeze's
// own request, answered by the next frame, then makes no second still.
TEST_F(SnapshotRoadTest, AStillAskedInTheFrameAToolIsChosenIsKept) {
    g_captureWnd.SetSnapshotEnabled(1);
    // As live measuring asks when a tool is chosen.
    const auto chooseTool = [this] {
        dlg_->Stills().State().freezeRequest = 1;
        RaiseStillRequest(0);
    };
    const auto nextFrame = [this] {
        EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        return CopiedFrame();
    };
    // Each case asks and brings the frames; it returns the rows of the frame that must become
    // the frozen one.
    struct Case {
        const char* what;
        std::function<std::vector<BYTE>()> ask;
        int shutters;
    };
    const std::vector<Case> cases = {
        {"F2, then a tool",
         [&] {
             Command(1005);
             chooseTool();
             return nextFrame();
         },
         1},
        {"a tool, then F2",
         [&] {
             chooseTool();
             Command(1005);
             return nextFrame();
         },
         1},
        {"the button, then a tool",
         [&] {
             // The press goes with the frame after the one that brings it.
             EXPECT_TRUE(SyntheticCamera::Instance().PressStillButton("cam"));
             EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
             chooseTool();
             return nextFrame();
         },
         0},
        {"F2 handed over, then a tool",
         [&] {
             Command(1005);
             std::vector<BYTE> frame = nextFrame();
             chooseTool();
             Deliver();
             return frame;
         },
         1},
        {"the button handed over, then a tool",
         [&] {
             EXPECT_TRUE(SyntheticCamera::Instance().PressStillButton("cam"));
             EXPECT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
             std::vector<BYTE> frame = nextFrame();
             chooseTool();
             Deliver();
             return frame;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg_->Stills().State().frozen.reset();
        const size_t listed = listed_.size();
        const size_t pictures = Names(pictures_).size();
        const int shutters = ShutterSounds();
        const std::vector<BYTE> frame = c.ask();
        Deliver();
        // One more frame: every request was answered.
        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        Deliver();
        EXPECT_EQ(dlg_->Stills().State().freezeRequest.load(), 0);
        CDibImage* frozen = dlg_->Stills().State().frozen.get();
        ASSERT_TRUE(frozen && frozen->IsValid());
        ASSERT_EQ(frame.size(), 640u * 480u * 3u);
        EXPECT_EQ(std::memcmp(frozen->GetBits(), frame.data(), frame.size()), 0);
        EXPECT_EQ(listed_.size() - listed, 1u);
        EXPECT_EQ(Names(pictures_).size() - pictures, 1u);
        EXPECT_EQ(ShutterSounds() - shutters, c.shutters);
        EXPECT_EQ(g_snapshotRequest.load(), 0);
        EXPECT_EQ(g_captureWnd.IsRunning(), 1);
    }
}

TEST_F(SnapshotRoadTest, PreviewStopsRunsAndEndsARecording) {
    CToggleBitmapButton* preview = dlg_->ToggleButton(1014);
    CToggleBitmapButton* record = dlg_->ToggleButton(1006);
    Command(1014);
    EXPECT_FALSE(preview->IsPressed());
    EXPECT_EQ(g_captureWnd.IsRunning(), 0);
    Command(1014);
    EXPECT_TRUE(preview->IsPressed());
    EXPECT_EQ(g_captureWnd.IsRunning(), 1);

    // Two Camera presses within one frame interval give one picture.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(SyntheticCamera::Instance().PushFrame("cam"));
        if (step == 0) {
            Command(1005);
            Command(1005);
        }
    }
    Deliver();
    EXPECT_EQ(handedOver_, 1);
    EXPECT_EQ(listed_.size(), 1u);

    // Camera during a recording takes a picture; Preview then ends the recording.
    preview->ClearPressed();
    record->SetPressed();
    g_recording = 1;
    TakePicture();
    EXPECT_EQ(listed_.size(), 2u);
    EXPECT_EQ(g_captureWnd.IsRunning(), 1); // runs on after the restart
    Command(1014);
    EXPECT_EQ(g_recording.load(), 0);
    EXPECT_FALSE(record->IsPressed());
    EXPECT_TRUE(preview->IsPressed());
    EXPECT_EQ(g_captureWnd.IsRunning(), 1);

    // A graph that refuses to run leaves the preview released, so Camera says so.
    Command(1014);
    SyntheticCamera::Instance().SetFailures("cam", false, false, true);
    Command(1014);
    EXPECT_EQ(g_captureWnd.IsRunning(), 0);
    EXPECT_FALSE(preview->IsPressed());
    Command(1005);
    EXPECT_EQ(CountShown(u"Please return to the preview state"), 1);
}

} // namespace
