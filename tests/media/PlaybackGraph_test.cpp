#include "media/PlaybackGraph.h"

#include "imaging/AviReader.h"
#include "platform/capture/JpegScanLimit.h"
#include "platform/capture/CaptureTypes.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/TestSeams.h"
#include "platform/win/window/WinUser.h"
#include "tests/media/Recording.h"
#include "tests/support/ProgressiveJpeg.h"
#include "tests/support/Pump.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <opencv2/videoio.hpp>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<WPARAM> g_events;

LRESULT EventProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER_PLAYBACK_EVENT)
        g_events.push_back(wp);
    return DefWindowProc(hwnd, msg, wp, lp);
}

// The colour in the middle of the host window, read through its DC as any thread may.
COLORREF Shown(HWND window) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, 32, 24);
    ReleaseDC(window, dc);
    return c;
}

class PlaybackGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = EventProc;
            wc.lpszClassName = u"PlaybackHost";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_events.clear();
        host_ = CreateWindowEx(0, u"PlaybackHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host_);
        path_ = dir_.filePath("rec.avi").toStdString();
        WriteRecording(path_);
    }
    void TearDown() override {
        graph_.Release();
        DestroyWindow(host_);
    }
    bool Open() {
        std::u16string p = QString::fromStdString(path_).toStdU16String();
        return graph_.Create() && graph_.RenderFile(p.c_str()) && graph_.SetDisplayWindow(host_) &&
               graph_.SetNotifyWindow(host_);
    }
    // Pumps messages until the end-of-file event came or the time is up.
    bool WaitForEnd(std::chrono::seconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        MSG m;
        while (std::chrono::steady_clock::now() < until) {
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&m);
            QCoreApplication::processEvents();
            if (!g_events.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The colour of the recording's frame `index` as the graph's reader decodes it (each frame
    // is one colour).
    COLORREF FrameColour(long index) const {
        ms::avi::AviReader reader;
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        if (!reader.Open(path_) || !reader.ReadFrame(index, bgr, &w, &h))
            return CLR_INVALID;
        const uint8_t* p = bgr.data() + (static_cast<size_t>(h / 2) * w + w / 2) * 3;
        return RGB(p[2], p[1], p[0]);
    }
    QTemporaryDir dir_;
    std::string path_;
    HWND host_ = nullptr;
    CPlaybackGraph graph_;
};

// The graph's warnings of frames skipped as unreadable while it is alive, each with the colour
// the window showed the moment it was logged (on whichever thread logged it).
class SkippedFrames {
public:
    struct Skip {
        std::string line;
        COLORREF shown;
    };
    explicit SkippedFrames(HWND window) {
        std::lock_guard lock(s_lock);
        s_window = window;
        s_skips.clear();
        s_previous = qInstallMessageHandler(&Handler);
    }
    ~SkippedFrames() { qInstallMessageHandler(s_previous); }
    std::vector<Skip> Take() {
        std::lock_guard lock(s_lock);
        return std::exchange(s_skips, {});
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
        if (type == QtWarningMsg && ctx.category &&
            std::string(ctx.category) == "ms.media.playback" && text.contains("unreadable")) {
            std::lock_guard lock(s_lock);
            s_skips.push_back({text.toStdString(), Shown(s_window)});
        }
        if (s_previous)
            s_previous(type, ctx, text);
    }
    static inline std::mutex s_lock;
    static inline HWND s_window = nullptr;
    static inline std::vector<Skip> s_skips;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(PlaybackGraphTest, DurationSeekAndEndOfFile) {
    ASSERT_TRUE(Open());
    EXPECT_FALSE(graph_.Create()); // a graph exists already
    double d = 0, pos = -1;
    ASSERT_TRUE(graph_.GetDuration(&d));
    EXPECT_DOUBLE_EQ(d, 40.0);
    ASSERT_TRUE(graph_.SetPosition(20.0));
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, 20.0);
    ASSERT_TRUE(graph_.SetPosition(99.0)); // never past the end
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, 40.0);
    // Each seek of the stopped graph painted the frame it landed on (the last one at the end).
    EXPECT_EQ(graph_.FramesPainted(), 2);

    ASSERT_TRUE(graph_.SetPosition(39.0));
    const long painted = graph_.FramesPainted();
    ASSERT_TRUE(graph_.Run());
    EXPECT_TRUE(graph_.IsRunning());
    ASSERT_TRUE(WaitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(g_events, std::vector<WPARAM>{EC_COMPLETE});
    EXPECT_EQ(graph_.FramesPainted() - painted, 4);
    // What the player does at the end: back to the start, paused.
    EXPECT_TRUE(graph_.SetPosition(0));
    EXPECT_TRUE(graph_.Pause());
    EXPECT_TRUE(graph_.Pause());
    EXPECT_TRUE(graph_.IsPaused());
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, 0.0);

    graph_.Release();
    EXPECT_FALSE(graph_.Run());
    EXPECT_FALSE(graph_.GetDuration(&d));
    EXPECT_TRUE(graph_.Create());
}

TEST_F(PlaybackGraphTest, FileCutInHalfPlaysWhatItHoldsAndEnds) {
    std::filesystem::resize_file(path_, std::filesystem::file_size(path_) / 2);
    ASSERT_TRUE(Open());
    double d = 0, pos = 0;
    ASSERT_TRUE(graph_.GetDuration(&d));
    EXPECT_GT(d, 10.0);
    EXPECT_LT(d, 30.0);
    ASSERT_TRUE(graph_.SetPosition(40.0));
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, d);
    ASSERT_TRUE(graph_.SetPosition(d - 1.0));
    const long painted = graph_.FramesPainted();
    ASSERT_TRUE(graph_.Run());
    ASSERT_TRUE(WaitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(g_events, std::vector<WPARAM>{EC_COMPLETE});
    EXPECT_EQ(graph_.FramesPainted() - painted, 4);
}

// A frame that is no JPEG at all, or a picture of more scans than any camera writes, is
// skipped while playing: the one before stays on screen for its time (what the window shows as
// the skip is logged), play goes on with the frames after it, and the end comes once, after the
// last frame, also when every frame is unreadable. Each skipped frame is logged once.
TEST_F(PlaybackGraphTest, UnreadableFramesArePlayedPastAndTheEndComesOnce) {
    std::set<long> everyFrame;
    for (long i = 0; i < 160; ++i)
        everyFrame.insert(i);
    const auto manyScans = ms_test::ProgressiveJpeg(32, 24, ms::jpeg::kMaxScans + 1);
    const struct {
        const char* name;
        std::set<long> bad;
        long from; // where play starts: the first frame it shows
        long painted;
        std::vector<uint8_t> picture = {}; // what the bad frames hold (none: random bytes)
    } cases[] = {
        {"one in the middle", {150}, 148, 11},
        {"the last three", {157, 158, 159}, 155, 2},
        {"every one", everyFrame, 152, 0},
        {"one of too many scans", {150}, 148, 11, manyScans},
        {"the last three of too many scans", {157, 158, 159}, 155, 2, manyScans},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = dir_.filePath(QString(c.name).replace(' ', '-') + ".avi").toStdString();
        WriteRecording(path_);
        SpoilFrames(path_, c.bad, c.picture);
        ASSERT_TRUE(Open());
        ASSERT_TRUE(graph_.SetPosition(c.from / 4.0));
        const COLORREF before = Shown(host_);
        const long painted = graph_.FramesPainted();
        g_events.clear();
        SkippedFrames skipped(host_);
        ASSERT_TRUE(graph_.Run());
        ASSERT_TRUE(ms::test::PumpUntil([] { return !g_events.empty(); }));
        ASSERT_TRUE(graph_.Stop()); // the worker has ended
        const std::vector<SkippedFrames::Skip> skips = skipped.Take();
        EXPECT_EQ(graph_.FramesPainted() - painted, c.painted);
        double pos = 0;
        ASSERT_TRUE(graph_.GetPosition(&pos));
        EXPECT_DOUBLE_EQ(pos, 40.0);
        ms::test::Pump();
        EXPECT_EQ(g_events, std::vector<WPARAM>{EC_COMPLETE});

        std::vector<long> expected(c.bad.lower_bound(c.from), c.bad.end());
        ASSERT_EQ(skips.size(), expected.size());
        for (size_t i = 0; i < skips.size(); ++i) {
            const long frame = expected[i];
            EXPECT_NE(skips[i].line.find("frame " + std::to_string(frame) + " unreadable"),
                      std::string::npos)
                << skips[i].line;
            long shownFrame = frame - 1;
            while (shownFrame >= c.from && c.bad.count(shownFrame))
                --shownFrame;
            EXPECT_EQ(skips[i].shown, shownFrame >= c.from ? FrameColour(shownFrame) : before)
                << "while frame " << frame << " was skipped";
        }
        graph_.Release();
    }
}

// Holds the worker before each frame it decodes until the test lets that one go, as a large or
// crafted frame would hold it for a while.
class DecodeGate {
public:
    DecodeGate() {
        CPlaybackGraph::SetTestDecodeHook([this](long index) {
            std::unique_lock lock(m_lock);
            m_reached.push_back(index);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_passes >= m_reached.size(); });
        });
    }
    ~DecodeGate() {
        Open();
        CPlaybackGraph::SetTestDecodeHook({});
    }
    // The frames the worker has come to decode, once it has come to `count` of them.
    std::vector<long> Reached(size_t count) {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_reached.size() >= count; });
        return m_reached;
    }
    void LetOneGo() { Let(m_passes + 1); }
    void Open() { Let(static_cast<size_t>(-1)); }

private:
    void Let(size_t passes) {
        std::lock_guard lock(m_lock);
        m_passes = passes;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<long> m_reached;
    size_t m_passes = 0;
};

// While the worker decodes a frame, the position the player polls and a seek answer at once; the
// frame decoded for the old position is dropped, and play goes on from the new one.
TEST_F(PlaybackGraphTest, AFrameBeingDecodedHoldsNeitherThePositionNorASeek) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(graph_.SetPosition(10.0)); // frame 40, painted
    const long painted = graph_.FramesPainted();
    DecodeGate gate;
    ASSERT_TRUE(graph_.Run());
    EXPECT_EQ(gate.Reached(1), std::vector<long>{40});
    double pos = 0;
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, 10.0);
    ASSERT_TRUE(graph_.SetPosition(20.0));
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, 20.0);
    EXPECT_EQ(graph_.FramesPainted(), painted);

    gate.LetOneGo(); // frame 40 is decoded, and left unpainted: the seek replaced it
    EXPECT_EQ(gate.Reached(2), (std::vector<long>{40, 80}));
    EXPECT_EQ(graph_.FramesPainted(), painted);
    ASSERT_TRUE(graph_.GetPosition(&pos));
    EXPECT_DOUBLE_EQ(pos, 20.0);

    gate.LetOneGo(); // frame 80 is painted
    EXPECT_EQ(gate.Reached(3), (std::vector<long>{40, 80, 81}));
    EXPECT_EQ(graph_.FramesPainted(), painted + 1);
    EXPECT_EQ(Shown(host_), FrameColour(80));
    gate.Open();
    ASSERT_TRUE(graph_.Stop());
}

// A recording whose writer was killed (no frame declared, no index, the last frame cut short)
// plays the frames it holds whole; one killed before its first frame holds none and is
// refused as such, as is a file that is no AVI.
TEST_F(PlaybackGraphTest, AKilledRecordingPlaysTheFramesItHolds) {
    path_ = dir_.filePath("killed.avi").toStdString();
    WriteKilledRecording(path_, 40, 10);
    ASSERT_TRUE(Open());
    double d = 0;
    ASSERT_TRUE(graph_.GetDuration(&d));
    EXPECT_DOUBLE_EQ(d, 39 / 4.0);
    ASSERT_TRUE(graph_.SetPosition(9.0));
    const long painted = graph_.FramesPainted();
    ASSERT_TRUE(graph_.Run());
    ASSERT_TRUE(WaitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(g_events, std::vector<WPARAM>{EC_COMPLETE});
    EXPECT_EQ(graph_.FramesPainted() - painted, 3);
    graph_.Release();

    const struct {
        const char* name;
        int frames;
        CPlaybackGraph::RenderFailure failure;
    } refused[] = {
        {"empty.avi", 0, CPlaybackGraph::RenderFailure::NoFrames},
        {"cut.avi", 1, CPlaybackGraph::RenderFailure::NoFrames}, // its only frame is cut short
        {"text.avi", -1, CPlaybackGraph::RenderFailure::Unreadable},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        path_ = dir_.filePath(c.name).toStdString();
        if (c.frames >= 0)
            WriteKilledRecording(path_, c.frames, c.frames ? 10 : 0);
        else
            std::ofstream(path_) << "RIFF, but not a video";
        EXPECT_FALSE(Open());
        EXPECT_EQ(graph_.RenderError(), c.failure);
        graph_.Release();
    }
}

} // namespace
