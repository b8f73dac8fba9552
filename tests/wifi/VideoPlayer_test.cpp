// Wavenor's video player in recordings made by Wavenor's own writer: Last, a click on the
// trackbar's channel and a drag of its knob go where they point, while the video plays and while
// it is paused, in recordings of 10 to 1200 frames. Each frame of a recording shows its number,
// and the test notes every frame the player hands over (StreamPlayer::WatchFramesForTests), so
// that where a seek went is read from the frames shown after it, however late the test looks at
// them. The position timer runs on the test clock: the test decides when it falls due (also
// while the knob is held). The library plays in real time on its own threads; every recording
// lasts two minutes, so that no stall of the test on a loaded machine lets it play on from where
// a case put it to a place the case looks for, or to its end.
#include "wifi/Mp4FragmentWriter.h"
#include "wifi/StreamPlayer.h"
#include "wifi/VideoPlayerDlg.h"
#include "wifi/WifiMicroscopeDlg.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Application.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include "tests/support/MjpegFrame.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <vlc/vlc.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ms::test::PumpUntil;

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kBits = 16, kBand = kWidth / kBits;
constexpr std::chrono::milliseconds kLength = 120s; // every recording's

// The time between the frames of a recording of `frames` frames.
std::chrono::milliseconds IntervalOf(int frames) {
    return kLength / frames;
}

// A recording as Wavenor writes it: `frames` frames spread evenly over kLength (the writer gives
// the last one a second at most), each showing its number in black and white bands, the highest
// bit leftmost.
fs::path WriteRecording(int frames) {
    const fs::path path = mstest::Home() / ("rec" + std::to_string(frames) + ".mp4");
    wifi::Mp4FragmentWriter writer;
    EXPECT_TRUE(writer.Open(path.string())) << writer.Error();
    const auto start = wifi::Mp4FragmentWriter::Clock::now();
    const auto interval = IntervalOf(frames);
    for (int i = 0; i < frames; ++i) {
        const std::vector<unsigned char> jpeg =
            ms_test::EncodeMjpegFrame(kWidth, kHeight, 90, [i](unsigned, unsigned char* rgb) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool bit = ((i >> (kBits - 1 - x / kBand)) & 1) != 0;
                    rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = bit ? 255 : 0;
                }
            });
        EXPECT_TRUE(writer.Write(jpeg.data(), jpeg.size(), kWidth, kHeight, start + i * interval))
            << writer.Error();
    }
    EXPECT_EQ(writer.Close(start + frames * interval), frames);
    return path;
}

// Every frame the players handed over, by its number, in the order they were shown.
std::mutex g_shownLock;
std::vector<int> g_shown;

void NoteShown(const BYTE* rows, int width, int height) {
    int n = -1;
    if (width >= kWidth && height >= kHeight) {
        const BYTE* row = rows + static_cast<size_t>(kHeight / 2) * width * 4;
        n = 0;
        for (int band = 0; band < kBits; ++band)
            n = n << 1 | (row[(band * kBand + kBand / 2) * 4 + 1] > 128 ? 1 : 0);
    }
    std::lock_guard lock(g_shownLock);
    g_shown.push_back(n);
}

std::vector<int> ShownFrames() {
    std::lock_guard lock(g_shownLock);
    return g_shown;
}

// The frames shown from the `since`th on, for a failure's message: "0-152 155 17-20".
std::string ShownSince(size_t since) {
    const std::vector<int> shown = ShownFrames();
    std::string text;
    for (size_t i = since; i < shown.size();) {
        size_t end = i + 1;
        while (end < shown.size() && shown[end] == shown[end - 1] + 1)
            ++end;
        text += std::to_string(shown[i]) +
                (end - i > 1 ? "-" + std::to_string(shown[end - 1]) : std::string()) + " ";
        i = end;
    }
    return text;
}

// A very short recording hands over its frame and ends in the middle of the position timer's
// look at the player. While armed, the UI thread's next look at the library's state lets the
// frame through (NoteOnceLooked holds it until then) and answers once the library has ended
// with that frame handed over. The library's own function is stood in for by this program's,
// which passes every other look on to it.
std::atomic<bool> g_stateLookArmed{false};
std::atomic<bool> g_stateLooked{false};
std::atomic<const StreamPlayer*> g_lookedPlayer{nullptr};
std::atomic<std::thread::id> g_uiThread;

// Waits for `done` with a generous bound (a hang guard): the library's threads and the UI
// thread wait on each other here.
template <class F> void Await(F done) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

void NoteOnceLooked(const BYTE* rows, int width, int height) {
    Await([] { return g_stateLooked.load(); });
    NoteShown(rows, width, height);
}

} // namespace

extern "C" libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t* player) {
    using Real = libvlc_state_t (*)(libvlc_media_player_t*);
    static const Real real =
        reinterpret_cast<Real>(dlsym(RTLD_NEXT, "libvlc_media_player_get_state"));
    if (std::this_thread::get_id() != g_uiThread || !g_stateLookArmed.exchange(false))
        return real(player);
    g_stateLooked = true;
    Await([player] {
        return real(player) == libvlc_Ended && g_lookedPlayer.load()->FrameCount() > 0;
    });
    return real(player);
}

namespace {

// The player dialog on a recording, driven as the operator does.
class Player {
public:
    Player(HWND h, int frames)
        : h_(h), frames_(frames),
          dlg_(dynamic_cast<CVideoPlayerDlg*>(CWnd::FromHandlePermanent(h))),
          trackbar_(GetDlgItem(h, IDC_PLAYER_TRACKBAR)),
          slider_(dynamic_cast<QSlider*>(ms::WidgetOf(trackbar_))) {}

    bool Valid() const { return dlg_ && slider_; }
    const StreamPlayer* Engine() const { return dlg_->Player(); }
    CVideoPlayerDlg& Dialog() const { return *dlg_; }
    int Pos() const { return static_cast<int>(SendMessage(trackbar_, TBM_GETPOS, 0, 0)); }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            ms::test::AdvanceTestTimerClock(100ms);
    }
    void Press(int id) {
        SendMessage(h_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(h_, id)));
    }

    // Playing with a frame shown and the length known, from the start when it had stopped.
    bool Playing() {
        if (!dlg_->Started() || dlg_->Paused())
            Press(IDC_PLAYER_PLAY);
        return PumpUntil([&] {
            return Engine() && Engine()->FrameCount() > 0 && Engine()->Length() > 0 &&
                   Engine()->IsPlaying();
        });
    }
    // Playing from the start of the recording again.
    bool Restart() {
        Press(IDC_PLAYER_STOP);
        return Playing();
    }
    bool Pause() {
        Press(IDC_PLAYER_PLAY);
        return dlg_->Paused() && PumpUntil([&] { return !Engine()->IsPlaying(); });
    }

    // Where the knob's middle stands at `value`, in the slider's coordinates.
    QPoint KnobAt(int value) const {
        QStyleOptionSlider opt;
        opt.initFrom(slider_);
        opt.orientation = Qt::Horizontal;
        opt.minimum = slider_->minimum();
        opt.maximum = slider_->maximum();
        opt.sliderPosition = opt.sliderValue = value;
        opt.subControls = QStyle::SC_All;
        return slider_->style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider_)
            .center();
    }
    void Mouse(QEvent::Type type, QPoint at) {
        const bool release = type == QEvent::MouseButtonRelease;
        ms::test::SendMouse(slider_, type, at,
                            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                            release ? Qt::NoButton : Qt::LeftButton);
        ms::test::Pump(1);
    }
    // A click on the channel where the knob would stand at `value`; the position timer falls
    // due while the button is down.
    void ClickAt(int value) {
        Mouse(QEvent::MouseButtonPress, KnobAt(value));
        Tick();
        Mouse(QEvent::MouseButtonRelease, KnobAt(value));
    }
    // The knob let go at `value` as the keys or a program would: no pointer involved.
    void DropAt(int value) {
        SendMessage(trackbar_, TBM_SETPOS, TRUE, value);
        SendMessage(h_, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value),
                    reinterpret_cast<LPARAM>(trackbar_));
    }
    // A drag of the knob from where it stands to `value`, with the position timer falling due
    // on the way; the knob stays under the pointer all along.
    void DragTo(int value) {
        const int from = Pos();
        Mouse(QEvent::MouseButtonPress, KnobAt(from));
        Tick();
        EXPECT_EQ(Pos(), from) << "the knob left the pointer before it moved";
        const int half = (from + value) / 2;
        Mouse(QEvent::MouseMove, KnobAt(half));
        Tick();
        EXPECT_NEAR(Pos(), half, 1) << "the knob left the pointer on the way";
        Mouse(QEvent::MouseMove, KnobAt(value));
        Tick();
        EXPECT_NEAR(Pos(), value, 1) << "the knob left the pointer at the drop";
        Mouse(QEvent::MouseButtonRelease, KnobAt(value));
    }

    // How many frames were shown so far, and the last of them (-1: none).
    size_t Noted() const {
        std::lock_guard lock(g_shownLock);
        return g_shown.size();
    }
    int LastShown() const {
        std::lock_guard lock(g_shownLock);
        return g_shown.empty() ? -1 : g_shown.back();
    }

    // A seek's landing among the frames shown after the first `since`: the first within three of
    // `frame` that the player jumped to, more than three frames from the one shown before it
    // (playing on moves one frame at a time, or a few where late ones are dropped), so that the
    // frames decoded before the seek may still come first. Its place among the frames shown, or
    // nothing yet.
    std::optional<size_t> Landing(int frame, size_t since) const {
        const std::vector<int> shown = ShownFrames();
        for (size_t i = std::max<size_t>(since, 1); i < shown.size(); ++i)
            if (std::abs(shown[i] - frame) <= 3 && std::abs(shown[i] - shown[i - 1]) > 3)
                return i;
        return std::nullopt;
    }
    // The frame a seek to `frame` landed on, waiting for it; -1 when it never comes.
    int LandedAt(int frame, size_t since) const {
        std::optional<size_t> at;
        PumpUntil([&] { return (at = Landing(frame, since)).has_value(); });
        return at ? ShownFrames()[*at] : -1;
    }

    // The frame at trackbar value `value`: at that part of the player's length.
    int FrameAt(int value) const {
        const long long time = value * Engine()->Length() / 1000;
        return static_cast<int>(
            std::min<long long>(time / IntervalOf(frames_).count(), frames_ - 1));
    }

private:
    HWND h_;
    int frames_;
    CVideoPlayerDlg* dlg_;
    HWND trackbar_;
    QSlider* slider_;
};

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        mstest::NewProgramDir();
        ms::test::UseTestTimerClock();
        StreamPlayer::WatchFramesForTests(&NoteShown);
    }
    void TearDown() override {
        StreamPlayer::WatchFramesForTests(nullptr);
        ms::test::ResetSeams();
    }

    // Runs the player on `video` with `script` while it is open, then closes it.
    void Run(const fs::path& video, int frames, const std::function<void(Player&)>& script) {
        bool ran = false;
        ms::test::AnswerDialog(IDD_VIDEO_PLAYER, [&](HWND h) {
            ran = true;
            Player player(h, frames);
            ASSERT_TRUE(player.Valid());
            script(player);
            SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        CVideoPlayerDlg dlg;
        dlg.m_itemPath = CString(ms::FromUtf8(video.string() + ".png").c_str());
        dlg.DoModal();
        EXPECT_TRUE(ran);
    }
};

TEST_F(VideoPlayerTest, ClickAndDragGoWhereTheyPointWhilePlayingAndPaused) {
    struct Case {
        const char* what;
        bool drag, paused;
        int from, to; // trackbar values
    };
    // Each case plays the recording from its start again and goes to `from` (0: the start),
    // pausing there for a case that seeks while paused. Paused, the library need not show the new
    // place until it plays again: the knob stays where it was let go, and playing goes on from
    // there.
    const Case cases[] = {
        {"click ahead while playing", false, false, 0, 850},
        {"click back while playing", false, false, 600, 100},
        {"drag ahead while playing", true, false, 0, 850},
        {"drag back while playing", true, false, 600, 100},
        {"click ahead while paused", false, true, 0, 850},
        {"drag back while paused", true, true, 600, 100},
    };
    for (const int frames : {30, 100, 1200}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const fs::path video = WriteRecording(frames);
        Run(video, frames, [&](Player& p) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                ASSERT_TRUE(p.Restart());
                size_t since = p.Noted();
                if (c.from > 0) {
                    p.DropAt(c.from);
                    ASSERT_NEAR(p.LandedAt(p.FrameAt(c.from), since), p.FrameAt(c.from), 3)
                        << ShownSince(since);
                }
                if (c.paused)
                    ASSERT_TRUE(p.Pause());
                since = p.Noted();
                if (c.drag)
                    p.DragTo(c.to);
                else
                    p.ClickAt(c.to);
                if (c.paused) {
                    p.Tick(2);
                    EXPECT_NEAR(p.Pos(), c.to, 1) << "the knob went back";
                    p.Press(IDC_PLAYER_PLAY);
                }
                ASSERT_NEAR(p.LandedAt(p.FrameAt(c.to), since), p.FrameAt(c.to), 3)
                    << ShownSince(since);
            }
        });
    }
}

TEST_F(VideoPlayerTest, LastGoesToTheEndAndStops) {
    for (const int frames : {10, 30, 100, 1200}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const fs::path video = WriteRecording(frames);
        Run(video, frames, [&](Player& p) {
            // Twice: the second time after Play started the recording again.
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(p.Playing());
                const size_t since = p.Noted();
                const int shown = p.LastShown();
                ASSERT_LT(shown, frames / 2);
                p.Press(IDC_PLAYER_LAST);
                ASSERT_TRUE(PumpUntil([&] { return p.Engine()->Ended(); }));
                // The player ends at once, instead of playing on to the end: of the recording's
                // second half it shows the last frame at most.
                const std::vector<int> all = ShownFrames();
                EXPECT_TRUE(std::all_of(all.begin() + static_cast<std::ptrdiff_t>(since), all.end(),
                                        [&](int f) { return f < frames / 2 || f == frames - 1; }))
                    << "from frame " << shown << ": " << ShownSince(since);
                p.Tick();
                EXPECT_FALSE(p.Dialog().Started());
                EXPECT_EQ(p.Pos(), 0);
            }
        });
    }
}

// The recording reaches its end while the operator holds the knob: the player waits for the
// drop and plays on from there, instead of stopping under the pointer and losing the drop.
TEST_F(VideoPlayerTest, AnEndWhileTheKnobIsHeldPlaysOnFromTheDrop) {
    constexpr int frames = 60;
    const fs::path video = WriteRecording(frames);
    Run(video, frames, [&](Player& p) {
        ASSERT_TRUE(p.Playing());
        // Within two frames of the end.
        size_t since = p.Noted();
        p.DropAt(975);
        ASSERT_NEAR(p.LandedAt(p.FrameAt(975), since), p.FrameAt(975), 3) << ShownSince(since);
        p.Mouse(QEvent::MouseButtonPress, p.KnobAt(p.Pos()));
        ASSERT_TRUE(PumpUntil([&] { return p.Engine()->Ended(); }));
        p.Tick(); // the position timer sees the end with the knob held
        ASSERT_TRUE(p.Dialog().Started());
        p.Mouse(QEvent::MouseMove, p.KnobAt(700));
        p.Tick();
        EXPECT_NEAR(p.Pos(), 700, 1) << "the knob left the pointer";
        const int target = p.FrameAt(700);
        since = p.Noted();
        p.Mouse(QEvent::MouseButtonRelease, p.KnobAt(700));
        // Started again, the player goes to the drop once it knows its length (at the position
        // timer's next tick), long before playing from the start would reach it.
        std::optional<size_t> landed;
        ASSERT_TRUE(PumpUntil([&] {
            p.Tick();
            return (landed = p.Landing(target, since)).has_value();
        })) << ShownSince(since);
        EXPECT_LT(*landed - since, static_cast<size_t>(target - 10)) << ShownSince(since);
        EXPECT_TRUE(p.Dialog().Started());
    });
}

// A recording of one frame that the player shows and ends between two of its looks is played,
// not said to be unplayable: the end is looked at first, and the frame shown before it counts.
TEST_F(VideoPlayerTest, ARecordingThatShowsItsOnlyFrameAndEndsAtOnceIsPlayable) {
    const fs::path video = WriteRecording(1);
    StreamPlayer::WatchFramesForTests(&NoteOnceLooked);
    g_uiThread = std::this_thread::get_id();
    g_stateLooked = false;
    const size_t since = ShownFrames().size();
    Run(video, 1, [&](Player& p) {
        g_lookedPlayer = p.Engine();
        g_stateLookArmed = true;
        ASSERT_TRUE(PumpUntil([&] {
            p.Tick();
            return g_stateLooked.load();
        }));
        // Shown and ended: the player stopped as at any end, without a word.
        EXPECT_EQ(ShownSince(since), "0 ");
        EXPECT_FALSE(p.Dialog().Started());
        std::vector<std::u16string> boxes;
        for (const ms::test::Shown& shown : ms::test::ShownLog())
            if (shown.kind == ms::test::Shown::MessageBox)
                boxes.push_back(shown.text);
        EXPECT_EQ(boxes, std::vector<std::u16string>{});
    });
}

} // namespace
