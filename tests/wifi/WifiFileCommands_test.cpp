// Wavenor's commands that reach outside the main window: the sibling snapshot program (a
// stand-in of the tests' own as "SNAPSHOT.exe") asking for pictures and told of the close, and
// who else can reach the window; the video player on a recording the program made; the e-mail
// strip's attachments; the About box, the Favorite folder and the support page. Every wait is
// for an event (a log line, a file, a process's end, a player's state) with a generous bound.
#include "tests/wifi/TestCameraProcess.h"

#include "wifi/CaptureName.h"
#include "wifi/Mp4FragmentWriter.h"
#include "wifi/StreamPlayer.h"
#include "wifi/VideoPlayerDlg.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiSettings.h"

#include "imaging/DibImage.h"
#include "media/MailAttachment.h"

#include "platform/services/ServiceSeams.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Registry.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"
#include "platform/win/window/UserWindows.h"
#include "res/WavenorResource.h"

#include "tests/support/MailStrip.h"
#include "tests/support/MjpegFrame.h"
#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ms::test::PumpUntil;
using ms::test::TestCameraProcess;

namespace {

std::u16string Text(HWND hwnd) {
    WCHAR buf[256] = {};
    GetWindowText(hwnd, buf, 256);
    return buf;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::u16string> MessageBoxes() {
    std::vector<std::u16string> out;
    for (const ms::test::Shown& s : ms::test::ShownLog())
        if (s.kind == ms::test::Shown::MessageBox)
            out.push_back(s.text);
    return out;
}

// The main window with a file list that has `selected` selected (empty: nothing), and a
// record of what it lists.
class CCommandsDlg : public CWifiMicroscopeDlg {
public:
    int SelectedListItem(WCHAR* path) override {
        if (selected.empty())
            return 0;
        ms::CopyBounded(path, MAX_PATH, ms::FromUtf8(selected));
        if (listedAs)
            return listedAs;
        return IsVideoItem(ms::FromUtf8(selected)) ? kVideoItem : kPictureItem;
    }
    void ListPicture(LPCWSTR path, ThumbPicture* = nullptr) override {
        pictures.push_back(ms::ToUtf8(path));
    }
    void ListVideo(LPCWSTR path) override { videos.push_back(ms::ToUtf8(path)); }
    std::string selected;
    int listedAs = 0; // the list the selected item stands in; 0: as its name says
    std::vector<std::string> pictures, videos;
};

class WifiFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        // The private mail folder is made under the test's home, which goes at exit.
        setenv("TMPDIR", std::getenv("HOME"), 1);
        NewProgram();
        RegDeleteKey(HKEY_CURRENT_USER, kWifiSettingsKey);
        ResetWifiSettings();
        ResetWifiGlobals();
        setenv("LANG", "en_US.UTF-8", 1);
    }
    void TearDown() override {
        Close();
        ms::test::Pump();
        ms::test::ResetSeams();
    }
    void NewProgram() {
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
        fs::copy_file(MS_VIDEO_PNG, program_ / "video.png");
    }
    void Open() {
        dlg_ = std::make_unique<CCommandsDlg>();
        ASSERT_TRUE(dlg_->Create(IDD_WAVENOR_MAIN));
        ms::test::Pump();
    }
    void Close() {
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
        dlg_.reset();
    }
    HWND Item(int id) const { return GetDlgItem(dlg_->m_hWnd, id); }
    void Command(int id) {
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(Item(id)));
    }
    bool PreviewUntilSize(const std::u16string& size) {
        Command(IDC_PREVIEW);
        return PumpUntil([&] { return Text(Item(IDC_VIDEO_SIZE)) == size; }, 60s);
    }
    fs::path Pictures() const { return program_ / "Favorite" / "Picture"; }
    static std::vector<fs::path> FilesIn(const fs::path& dir) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path());
        return out;
    }
    // Starts the stand-in from the build as `user` (0: this one) with `runtimeDir` (empty:
    // this process's) in its "--send" mode and waits for its end, keeping this window's
    // events running so that it can answer. Returns the exit status.
    int SendFromAnotherProcess(uid_t user, const std::string& runtimeDir = {}) {
        // Another user may not reach the build (a checkout in root's home).
        const std::string program = user == 0
                                        ? MS_SNAPSHOT_STANDIN
                                        : mstest::ReachableByOthers(MS_SNAPSHOT_STANDIN).string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (!runtimeDir.empty())
                setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
            if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
                _exit(5);
            execl(program.c_str(), program.c_str(), "--send", static_cast<char*>(nullptr));
            _exit(6);
        }
        int status = -1;
        EXPECT_TRUE(PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 90s));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A recording of a few seconds made by the main window from the test camera; its
    // companion picture's path.
    std::string Record(TestCameraProcess& camera) {
        (void)camera;
        if (!PreviewUntilSize(u"640X480"))
            return {};
        ms::test::AnswerDialog(IDD_WIFI_RECORDER_SETTING, [](HWND dialog) {
            SetDlgItemText(dialog, IDC_WR_TIME_LIMIT, u"6");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        PostMessage(dlg_->m_hWnd, WM_KEYDOWN, VK_F3, 0);
        if (!PumpUntil([&] { return !dlg_->videos.empty(); }, 90s))
            return {};
        return dlg_->videos.back();
    }

    fs::path program_;
    std::unique_ptr<CCommandsDlg> dlg_;
};

// ---- The sibling snapshot program ----

TEST_F(WifiFileCommandsTest, TheSiblingProgramGetsASnapshotWhileTheStreamPlaysAndIsToldOfTheClose) {
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream plays" : "no stream");
        NewProgram();
        std::unique_ptr<TestCameraProcess> camera;
        Open();
        if (stream) {
            camera = std::make_unique<TestCameraProcess>("normal");
            ASSERT_TRUE(camera->Ready());
            ASSERT_TRUE(PreviewUntilSize(u"640X480"));
        }
        ms::test::ResetSeams();
        fs::copy_file(MS_SNAPSHOT_STANDIN, program_ / "SNAPSHOT.exe");
        const fs::path log = program_ / "snapshot-standin.log";
        ms::test::StartProgramsHeadless();
        Command(ID_START_SNAPSHOT);
        ASSERT_EQ(ms::test::Launches().size(), 1u);
        EXPECT_EQ(ms::test::Launches()[0].argv,
                  std::vector<std::u16string>{ms::FromUtf8((program_ / "SNAPSHOT.exe").string())});

        ASSERT_TRUE(PumpUntil([&] { return ReadAll(log).find('\n') != std::string::npos; }, 90s));
        EXPECT_EQ(ReadAll(log), "reply 1\n");
        // The picture is written by the snapshot writer's thread and listed after.
        if (stream)
            ASSERT_TRUE(PumpUntil([&] { return !dlg_->pictures.empty(); }, 60s));
        const std::vector<fs::path> pictures = FilesIn(Pictures());
        if (stream) {
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_GT(fs::file_size(pictures[0]), 0u);
            EXPECT_EQ(dlg_->pictures, std::vector<std::string>{pictures[0].string()});
        } else {
            EXPECT_TRUE(pictures.empty());
            EXPECT_TRUE(dlg_->pictures.empty());
        }
        // The close is sent and answered before the window goes.
        Close();
        EXPECT_EQ(ReadAll(log), "reply 1\nclose\n");
    }
}

TEST_F(WifiFileCommandsTest, OnlyThisUsersProgramsInItsRuntimeFolderReachTheWindow) {
    Open();
    EXPECT_EQ(SendFromAnotherProcess(0), 0);

    // A registration left by a program that ended is passed over and removed.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const fs::path dir = ms::ToUtf8(ms::UserWindowsDir());
    const fs::path stale = dir / ("576176656e6f72." + std::to_string(gone) + ".1"); // "Wavenor"
    std::ofstream(stale) << "ms-window-nobody";
    EXPECT_EQ(SendFromAnotherProcess(0), 0);
    EXPECT_FALSE(fs::exists(stale));

    // Another runtime folder holds no registration of the window.
    const fs::path other = fs::path(std::getenv("HOME")) / "other-runtime";
    fs::create_directories(other);
    fs::permissions(other, fs::perms::owner_all);
    EXPECT_EQ(SendFromAnotherProcess(0, other.string()), 3);

    // Another user, even with this user's runtime folder named, reaches nothing.
    if (geteuid() == 0) {
        EXPECT_EQ(SendFromAnotherProcess(65534, std::getenv("XDG_RUNTIME_DIR")), 3);
    }

    // The window's registration goes with the window.
    Close();
    EXPECT_TRUE(FilesIn(dir).empty());
}

// ---- The video player ----

namespace {

// The block column (8 pixels wide) of the test camera's white bar in a BGR(X) frame, from the
// middle row's brightest run; -1 when no column is white.
int BarBlock(const BYTE* pixels, int width, int height, int bytesPerPixel) {
    const BYTE* row = pixels + static_cast<size_t>(height / 2 + 3) * width * bytesPerPixel;
    for (int block = 0; block * 8 + 4 < width; ++block) {
        const BYTE* p = row + static_cast<size_t>(block * 8 + 4) * bytesPerPixel;
        if (p[0] > 220 && p[1] > 220 && p[2] > 220)
            return block;
    }
    return -1;
}

int CyclicDistance(int a, int b, int cycle) {
    const int d = std::abs(a - b) % cycle;
    return std::min(d, cycle - d);
}

// The bar's block of every frame the player handed over, in order
// (StreamPlayer::WatchFramesForTests): what it showed, however late the test looks.
std::mutex g_barsLock;
std::vector<int> g_bars;

void NoteBar(const BYTE* rows, int width, int height) {
    const int block = BarBlock(rows, width, height, 4);
    std::lock_guard lock(g_barsLock);
    g_bars.push_back(block);
}

std::vector<int> BarsSince(size_t since) {
    std::lock_guard lock(g_barsLock);
    return std::vector<int>(
        g_bars.begin() + static_cast<std::ptrdiff_t>(std::min(since, g_bars.size())), g_bars.end());
}

size_t BarsShown() {
    std::lock_guard lock(g_barsLock);
    return g_bars.size();
}

std::string Listed(const std::vector<int>& bars) {
    std::string text;
    for (const int bar : bars)
        text += std::to_string(bar) + " ";
    return text;
}

} // namespace

TEST_F(WifiFileCommandsTest, ThePlayerPlaysARecordingToItsEndAndTheTrackbarSeeks) {
    TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    Open();
    const std::string item = Record(camera);
    ASSERT_FALSE(item.empty());
    const std::string mp4 = item.substr(0, item.size() - 4);

    // The file's frames with their times, as another reader decodes them.
    std::vector<std::pair<double, int>> fileFrames; // milliseconds, bar block
    {
        cv::VideoCapture video(mp4, cv::CAP_FFMPEG);
        ASSERT_TRUE(video.isOpened());
        cv::Mat frame;
        while (video.read(frame))
            fileFrames.emplace_back(video.get(cv::CAP_PROP_POS_MSEC),
                                    BarBlock(frame.data, frame.cols, frame.rows, 3));
    }
    ASSERT_GT(fileFrames.size(), 20u);

    ms::CopyBounded(dlg_->m_selectedPath, MAX_PATH, ms::FromUtf8(item));
    bool scripted = false;
    StreamPlayer::WatchFramesForTests(&NoteBar);
    ms::test::AnswerDialog(IDD_VIDEO_PLAYER, [&](HWND h) {
        scripted = true;
        auto* player = dynamic_cast<CVideoPlayerDlg*>(CWnd::FromHandlePermanent(h));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(Text(h), u"Video Player");
        EXPECT_EQ(std::u16string(player->m_videoPath.GetString()), ms::FromUtf8(mp4));
        HWND trackbar = GetDlgItem(h, IDC_PLAYER_TRACKBAR);
        auto pos = [&] { return static_cast<int>(SendMessage(trackbar, TBM_GETPOS, 0, 0)); };
        auto press = [&](int id) {
            SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
        };
        EXPECT_TRUE(player->Started());
        EXPECT_TRUE(ms::test::TimerAlive(h, TIMER_VLC_POSITION));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_PLAYER_LAST)));

        // The player plays as it opens. Started again and paused at once, it stays at the start
        // without a frame shown (the library plays in real time: a frame shown meanwhile could
        // still come after the seek below). Pause disables the seek buttons.
        press(IDC_PLAYER_STOP);
        press(IDC_PLAYER_PLAY);
        press(IDC_PLAYER_PLAY);
        ASSERT_TRUE(player->Paused());
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_PLAYER_FIRST)));
        ASSERT_TRUE(PumpUntil([&] { return player->Player()->Length() > 0; }));

        // The operator drops the trackbar at the middle: the player goes there and, played on,
        // shows the file's frame of that time first, and the trackbar follows from there.
        const size_t dropped = BarsShown();
        SendMessage(trackbar, TBM_SETPOS, TRUE, 500);
        SendMessage(h, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 500),
                    reinterpret_cast<LPARAM>(trackbar));
        const long long length = player->Player()->Length();
        ASSERT_TRUE(PumpUntil([&] { return player->Player()->Time() >= length / 2 - 100; }));
        press(IDC_PLAYER_PLAY);
        ASSERT_FALSE(player->Paused());
        ASSERT_TRUE(PumpUntil([&] { return BarsShown() > dropped && pos() > 500; }));
        // The file's frame that holds the middle: the last one that begins before it.
        const auto at = std::find_if(fileFrames.begin(), fileFrames.end(),
                                     [&](const auto& f) { return f.first > length / 2.0; });
        ASSERT_NE(at, fileFrames.begin());
        EXPECT_LE(CyclicDistance(BarsSince(dropped).front(), std::prev(at)->second, 16), 2)
            << "at " << length / 2 << " ms of " << length << ": " << Listed(BarsSince(dropped));

        // The end of the file stops: trackbar at 0, seek buttons off, Play released.
        ASSERT_TRUE(PumpUntil([&] { return !player->Started(); }, 60s));
        EXPECT_EQ(player->Player(), nullptr);
        EXPECT_EQ(pos(), 0);
        EXPECT_FALSE(ms::test::TimerAlive(h, TIMER_VLC_POSITION));
        for (int id : {IDC_PLAYER_FIRST, IDC_PLAYER_PREVIOUS, IDC_PLAYER_NEXT, IDC_PLAYER_LAST})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, id))) << id;

        // Play starts it again from the beginning, and the trackbar follows; Stop twice stops
        // once.
        const size_t ended = BarsShown();
        press(IDC_PLAYER_PLAY);
        ASSERT_TRUE(player->Started());
        ASSERT_TRUE(PumpUntil([&] { return BarsShown() > ended && pos() > 0; }));
        EXPECT_EQ(BarsSince(ended).front(), fileFrames.front().second) << Listed(BarsSince(ended));
        for (int i = 0; i < 2; ++i) {
            press(IDC_PLAYER_STOP);
            EXPECT_FALSE(player->Started());
            EXPECT_FALSE(player->Paused());
        }
        // Esc and Enter do not close the player; its close box does.
        for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
            PostMessage(h, WM_KEYDOWN, key, 0);
            ms::test::Pump();
            EXPECT_TRUE(IsWindow(h));
        }
        SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    SendMessage(dlg_->m_hWnd, WM_APP_SHOW_VIDEO, 0, 0);
    StreamPlayer::WatchFramesForTests(nullptr);
    EXPECT_TRUE(scripted);
    EXPECT_TRUE(MessageBoxes().empty());
}

// A recording that cannot be played is said with its path and why instead of a black player: one
// that is gone (its companion picture stayed) or empty before the player opens, one that is no
// MP4 when it opens (bytes that are no video, a concat script naming itself, which FFmpeg and the
// library would open within itself until they fail, a video of another container), the player
// then stopped and its library never given the file. A short recording says nothing and shows
// its first frame the moment the player opens and each time Play starts it again, decoded by the
// player itself, whatever the library's threads make of it meanwhile; at its end a recording of
// one frame keeps its frame, one of more goes dark.
TEST_F(WifiFileCommandsTest, AVideoThatCannotBePlayedIsSaidWithItsPathAndWhy) {
    Open();
    const fs::path folder = program_ / "Favorite" / "Video";
    fs::create_directories(folder);
    const auto noise = [](const fs::path& video) {
        std::mt19937 bytes(85);
        std::ofstream out(video, std::ios::binary);
        for (int i = 0; i < 64 * 1024; ++i)
            out.put(static_cast<char>(bytes() & 0xFF));
    };
    const auto namingItself = [](const fs::path& video) {
        const std::string line = "file '" + video.filename().string() + "'\n";
        std::ofstream(video) << "ffconcat version 1.0\n" << line << line;
    };
    const auto avi = [](const fs::path& video) {
        const std::string written = video.string() + ".avi";
        {
            cv::VideoWriter w(written, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0,
                              cv::Size(160, 120));
            ASSERT_TRUE(w.isOpened());
            for (int i = 0; i < 5; ++i)
                w.write(cv::Mat(120, 160, CV_8UC3, cv::Scalar(200, 200, 200)));
        }
        fs::rename(written, video);
    };
    // Frames lasting `lengths` each, the first grey 200, the others grey 60.
    constexpr int kFirstGrey = 200;
    const auto recording = [](std::vector<std::chrono::milliseconds> lengths) {
        return [lengths](const fs::path& video) {
            wifi::Mp4FragmentWriter writer;
            ASSERT_TRUE(writer.Open(video.string())) << writer.Error();
            auto at = wifi::Mp4FragmentWriter::Clock::now();
            for (size_t i = 0; i < lengths.size(); ++i) {
                const unsigned char grey = i == 0 ? kFirstGrey : 60;
                const std::vector<unsigned char> jpeg =
                    ms_test::EncodeMjpegFrame(160, 120, 90, [grey](unsigned, unsigned char* rgb) {
                        std::fill_n(rgb, 160 * 3, grey);
                    });
                ASSERT_TRUE(writer.Write(jpeg.data(), jpeg.size(), 160, 120, at));
                at += lengths[i];
            }
            ASSERT_EQ(writer.Close(at), static_cast<int>(lengths.size()));
        };
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make; // the recording beside its companion
        bool playerOpens;
        const char16_t* said; // the box's first line, before the path; null: no box
        const char16_t* why;  // the box's line after the path
        bool keptAtEnd;       // played: its frame stays once it ended
    };
    for (const Case& c : {
             Case{"gone", [](const fs::path&) {}, false,
                  u"The video cannot be opened, please check that the file exists!", nullptr,
                  false},
             Case{"empty", [](const fs::path& v) { std::ofstream(v, std::ios::binary); }, false,
                  u"The video cannot be played.", u"The file is empty.", false},
             Case{"noise", noise, true, u"The video cannot be played.",
                  u"It is not a video the player can read.", false},
             Case{"concat-naming-itself", namingItself, true, u"The video cannot be played.",
                  u"It is not a video the player can read.", false},
             Case{"avi", avi, true, u"The video cannot be played.",
                  u"It is not a video the player can read.", false},
             Case{"one frame", recording({100ms}), true, nullptr, nullptr, true},
             Case{"one frame of a second", recording({1000ms}), true, nullptr, nullptr, true},
             Case{"two frames", recording({1000ms, 130ms}), true, nullptr, nullptr, false},
         }) {
        SCOPED_TRACE(c.name);
        ms::test::ResetSeams();
        const fs::path video = folder / (std::string(c.name) + ".mp4");
        c.make(video);
        const fs::path item = video.string() + ".png";
        std::ofstream(item) << "x";
        dlg_->selected = item.string();
        bool opened = false;
        ms::test::AnswerDialog(IDD_VIDEO_PLAYER, [&](HWND h) {
            opened = true;
            auto* player = dynamic_cast<CVideoPlayerDlg*>(CWnd::FromHandlePermanent(h));
            ASSERT_NE(player, nullptr);
            // The grey in the middle of the video area, -1 where the area shows no frame.
            const auto shownGrey = [&] {
                const QImage area = ms::test::GrabWindow(GetDlgItem(h, IDC_PLAYER_VIDEO));
                const QRgb middle = area.pixel(area.width() / 2, area.height() / 2);
                return middle == qRgb(0, 0, 0) ? -1 : qGreen(middle);
            };
            if (c.said) {
                // Said before the library was given the file.
                EXPECT_EQ(player->Player(), nullptr);
                EXPECT_FALSE(player->Started());
                EXPECT_FALSE(ms::test::TimerAlive(h, TIMER_VLC_POSITION));
                EXPECT_EQ(shownGrey(), -1);
            } else {
                EXPECT_TRUE(player->Started());
                EXPECT_NEAR(shownGrey(), kFirstGrey, 8) << "when the player opened";
                // The position timer sees the library's end (it plays in real time).
                ASSERT_TRUE(PumpUntil([&] { return !player->Started(); }));
                if (c.keptAtEnd)
                    EXPECT_NEAR(shownGrey(), kFirstGrey, 8) << "at the end";
                else
                    EXPECT_EQ(shownGrey(), -1) << "at the end";
                SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_PLAYER_PLAY, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(h, IDC_PLAYER_PLAY)));
                EXPECT_TRUE(player->Started());
                EXPECT_NEAR(shownGrey(), kFirstGrey, 8) << "when Play started it again";
            }
            SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        Command(ID_FILE_OPEN); // a video item: handed to the player by a posted message
        ms::test::Pump();
        EXPECT_EQ(opened, c.playerOpens);
        if (!c.said) {
            EXPECT_TRUE(MessageBoxes().empty());
            continue;
        }
        std::u16string expected = std::u16string(c.said) + u"\n" + ms::FromUtf8(video.string());
        if (c.why)
            expected += u"\n" + std::u16string(c.why);
        EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{expected});
    }
}

// ---- The Photo Measure dialog ----

TEST_F(WifiFileCommandsTest, OpenShowsAPictureItemInThePhotoMeasureDialog) {
    Open();
    const fs::path item = Pictures() / "20260101000000.png";
    CDibImage picture(640, 480, 24);
    ASSERT_TRUE(picture.SaveToFile(ms::FromUtf8(item.string()).c_str(), DIBIMAGE_TYPE_PNG));
    dlg_->selected = item.string();
    SetDlgItemText(dlg_->m_hWnd, IDC_MAGNIFICATION, u"60.0");
    bool shown = false;
    ms::test::AnswerDialog(IDD_WIFI_PHOTO_MEASURE, [&](HWND h) {
        shown = true;
        EXPECT_EQ(Text(h), u"Photo Measure");
        WCHAR magnification[16] = {};
        GetDlgItemText(h, IDC_WPM_MAGNIFICATION, magnification, 16);
        EXPECT_EQ(std::u16string(magnification), u"60.0");
        RECT window{};
        GetWindowRect(h, &window); // laid out for the picture that loaded
        EXPECT_EQ(window.right - window.left, 647);
    });
    Command(ID_FILE_OPEN); // a picture item: handed on by a posted message
    ms::test::Pump();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(MessageBoxes().empty());

    // Removed behind the program's back: said so with its name, and no window opens.
    fs::remove(item);
    shown = false;
    ms::test::AnswerDialog(IDD_WIFI_PHOTO_MEASURE, [&](HWND) { shown = true; });
    Command(ID_FILE_OPEN);
    ms::test::Pump();
    EXPECT_FALSE(shown);
    EXPECT_EQ(MessageBoxes(),
              std::vector<std::u16string>{ms::FromUtf8(item.string()) + u"\nIt does not exist."});
}

// ---- E-mail ----

TEST_F(WifiFileCommandsTest, MailAttachesAJpegCopyOfAPictureAndTheRecordingOfAVideoItem) {
    Open();
    const fs::path folder = program_ / "Favorite" / "Picture";
    cv::Mat red(30, 40, CV_8UC3, cv::Scalar(10, 40, 200));
    ASSERT_TRUE(cv::imwrite((folder / "20260304050607.png").string(), red));
    ASSERT_TRUE(cv::imwrite((folder / "shot.jpg").string(), red));
    ASSERT_TRUE(cv::imwrite((folder / "mp4shot.png").string(), red));
    const fs::path video = program_ / "Favorite" / "Video" / "20260304050607.mp4";
    std::ofstream(video) << "mp4";
    std::ofstream(video.string() + ".png") << "png";

    struct Case {
        fs::path item;
        int listedAs;
        std::string attachedName; // in the private folder; empty: the recording itself
    };
    const Case cases[] = {
        {folder / "20260304050607.png", CWifiMicroscopeDlg::kPictureItem, "20260304050607.jpg"},
        {folder / "shot.jpg", CWifiMicroscopeDlg::kPictureItem, "shot.jpg"},
        // The list decides, not the "mp4" in the name.
        {folder / "mp4shot.png", CWifiMicroscopeDlg::kPictureItem, "mp4shot.jpg"},
        {video.string() + ".png", CWifiMicroscopeDlg::kVideoItem, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.string());
        ms::test::ResetSeams();
        dlg_->selected = c.item.string();
        dlg_->listedAs = c.listedAs;
        ms::test::AwaitMailStrip(IDD_MAIL);
        Command(IDC_EMAIL);
        const std::string attached = ms::test::MailAttachment();
        if (c.attachedName.empty()) {
            EXPECT_EQ(attached, video.string());
            continue;
        }
        // A JPEG copy in the private folder, never in the program's.
        EXPECT_EQ(fs::path(attached).filename().string(), c.attachedName);
        EXPECT_EQ(fs::path(attached).parent_path().string(), ms::ToUtf8(ms::MailAttachmentDir()));
        const cv::Mat copy = cv::imread(attached);
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(ReadAll(attached).substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(copy.cols, 40);
        EXPECT_FALSE(fs::exists(program_ / c.attachedName));
    }

    // Without a selection the operator is told to choose one.
    ms::test::ResetSeams();
    dlg_->selected.clear();
    Command(IDC_EMAIL);
    EXPECT_TRUE(ms::test::Launches().empty());
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Please select an image or video"});
}

// A mail that cannot be sent (no mail program starts, or it finds none) is said, and the
// waiting strip goes with the message; so does a picture that cannot be copied for the mail.
TEST_F(WifiFileCommandsTest, AFailedMailClosesTheWaitingStrip) {
    Open();
    const fs::path folder = program_ / "Favorite" / "Picture";
    cv::Mat red(30, 40, CV_8UC3, cv::Scalar(10, 40, 200));
    ASSERT_TRUE(cv::imwrite((folder / "shot.png").string(), red));
    std::ofstream(folder / "broken.png") << "no picture";
    struct Case {
        const char* name;
        const char* item;
        void (*failure)();
    };
    const Case cases[] = {
        {"the mail program cannot start", "shot.png", [] { ms::test::FailNextLaunch(); }},
        {"it finds no mail program", "shot.png", [] { ms::test::ExitNextLaunch(3); }},
        {"the picture cannot be copied", "broken.png", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ms::test::ResetSeams();
        c.failure();
        dlg_->selected = (folder / c.item).string();
        dlg_->listedAs = CWifiMicroscopeDlg::kPictureItem;
        ms::test::AwaitMailStrip(IDD_MAIL);
        Command(IDC_EMAIL);
        EXPECT_EQ(MessageBoxes().size(), 1u);
        bool ran = false;
        for (const ms::test::Shown& s : ms::test::ShownLog())
            if (s.kind == ms::test::Shown::Dialog && s.templateId == IDD_MAIL) {
                ran = true;
                EXPECT_FALSE(s.leftOpen) << "the strip stayed after its failure";
            }
        EXPECT_TRUE(ran);
    }
}

// ---- About box and outside links ----

TEST_F(WifiFileCommandsTest, AboutBoxFavoriteFolderAndSupportPage) {
    Open();
    std::vector<std::u16string> texts;
    ms::test::AnswerDialog(IDD_ABOUTBOX, [&](HWND h) {
        texts = {Text(h), Text(GetDlgItem(h, IDC_ABOUT_NAME)),
                 Text(GetDlgItem(h, IDC_ABOUT_DESCRIPTION)), Text(GetDlgItem(h, IDC_ABOUT_VERSION)),
                 Text(GetDlgItem(h, IDOK))};
        SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    Command(ID_HELP_ABOUT);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"About Wavenor", u"Wavenor",
                                                  u"Product by  Dorvex Co., Ltd.",
                                                  u"Version 3.00.0000.01", u"OK"}));

    Command(ID_FILE_FAVORITE);
    Command(ID_HELP_MANUAL);
    const auto& launches = ms::test::Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].argv, (std::vector<std::u16string>{
                                    u"xdg-open", ms::FromUtf8((program_ / "Favorite").string())}));
    ASSERT_EQ(launches[1].argv.size(), 2u);
    EXPECT_EQ(launches[1].argv[1].rfind(u"https://", 0), 0u);

    // Open without a selection asks for one.
    Command(ID_FILE_OPEN);
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Please select an image or video"});
}

// The Favorite folder or the support page that does not open is said in one box with what and
// why: no opener starts, or the opener ends with an error once it ran (posted back later).
TEST_F(WifiFileCommandsTest, AFavoriteFolderOrSupportPageThatDoesNotOpenIsSaidWithTheReason) {
    Open();
    const std::u16string favorite = ms::FromUtf8((program_ / "Favorite").string());
    Command(ID_HELP_MANUAL);
    ASSERT_EQ(ms::test::Launches().size(), 1u);
    const std::u16string address = ms::test::Launches()[0].argv.back();
    struct Case {
        const char* name;
        int command;
        void (*failure)();
        std::u16string box;
    };
    const Case cases[] = {
        {"no file manager starts", ID_FILE_FAVORITE, [] { ms::test::FailNextLaunch(); },
         u"Can not open\n" + favorite +
             u"\n\nNo program could be started to open it: the desktop's opener (xdg-open) is "
             u"missing or cannot run."},
        {"the desktop has no browser", ID_HELP_MANUAL, [] { ms::test::ExitNextLaunch(3); },
         u"Can not open\n" + address + u"\n\nThe desktop has no program set up to open it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ms::test::ResetSeams();
        c.failure();
        Command(c.command);
        ms::test::Pump();
        EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{c.box});
    }
}

} // namespace
