// Wavenor's video player in recordings made by Wavenor's own writer: Last, a click on the
// trackbar's channel and a drag of its knob go where they point, while the video plays and while
// it is paused, in recordings of a second to minutes. Each frame of a recording shows its number,
// so what the player shows after a seek says where it went. The position timer runs on the test
// clock: the test decides when it falls due (also while the knob is held); the library plays on
// its own threads, and the test waits on the frames it hands over.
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
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ms::test::PumpUntil;

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kBits = 16, kBand = kWidth / kBits;
constexpr auto kInterval = 100ms; // 10 frames a second

// A recording as Wavenor writes it: `frames` frames 100 ms apart, each showing its number in
// black and white bands, the highest bit leftmost.
fs::path WriteRecording(int frames) {
    const fs::path path = mstest::Home() / ("rec" + std::to_string(frames) + ".mp4");
    wifi::Mp4FragmentWriter writer;
    EXPECT_TRUE(writer.Open(path.string())) << writer.Error();
    const auto start = wifi::Mp4FragmentWriter::Clock::now();
    for (int i = 0; i < frames; ++i) {
        const std::vector<unsigned char> jpeg =
            ms_test::EncodeMjpegFrame(kWidth, kHeight, 90, [i](unsigned, unsigned char* rgb) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool bit = ((i >> (kBits - 1 - x / kBand)) & 1) != 0;
                    rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = bit ? 255 : 0;
                }
            });
        EXPECT_TRUE(writer.Write(jpeg.data(), jpeg.size(), kWidth, kHeight, start + i * kInterval))
            << writer.Error();
    }
    EXPECT_EQ(writer.Close(start + frames * kInterval), frames);
    return path;
}

// The number on the frame the player shows last; -1 while it shows none.
int ShownFrame(const StreamPlayer* player) {
    std::vector<BYTE> pixels;
    int width = 0, height = 0;
    if (!player || !player->CopyLastFrame(pixels, width, height) || width != kWidth)
        return -1;
    const BYTE* row = pixels.data() + static_cast<size_t>(height / 2) * width * 4;
    int n = 0;
    for (int band = 0; band < kBits; ++band)
        n = n << 1 | (row[(band * kBand + kBand / 2) * 4 + 1] > 128 ? 1 : 0);
    return n;
}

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
        if (!dlg_->Started())
            Press(IDC_PLAYER_PLAY);
        else if (dlg_->Paused())
            Press(IDC_PLAYER_PLAY);
        return PumpUntil([&] {
            return Engine() && ShownFrame(Engine()) >= 0 && Engine()->Length() > 0 &&
                   Engine()->IsPlaying();
        });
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

    // Where the player went after a seek to `frame`, from the frames it hands over: the first
    // within three of it, unless more than five others come first (the frames decoded before the
    // seek may still come) or the player ends. `seen` lists the frames shown on the way.
    int LandedNear(int frame, unsigned long long countAtSeek, std::string& seen) {
        int now = -1;
        PumpUntil([&] {
            if (!Engine())
                return true;
            const int shown = ShownFrame(Engine());
            if (shown != now)
                seen += std::to_string(shown) + " ";
            now = shown;
            return std::abs(now - frame) <= 3 || Engine()->FrameCount() > countAtSeek + 5 ||
                   Engine()->Ended();
        });
        return now;
    }

    // The frame at trackbar value `value`.
    int FrameAt(int value) const { return value * frames_ / 1000; }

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
    }
    void TearDown() override { ms::test::ResetSeams(); }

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
    // Far enough apart that playing on from the start passes nowhere near the target within
    // the frames LandedNear waits for. Paused, the library need not show the new place until
    // it plays again: the knob stays where it was let go, and playing goes on from there.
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
                // From the place the case starts at, playing.
                ASSERT_TRUE(p.Playing());
                p.DropAt(c.from);
                std::string seen;
                ASSERT_NEAR(p.LandedNear(p.FrameAt(c.from), p.Engine()->FrameCount(), seen),
                            p.FrameAt(c.from), 3)
                    << seen;
                if (c.paused)
                    ASSERT_TRUE(p.Pause());
                const unsigned long long count = p.Engine()->FrameCount();
                seen = std::to_string(ShownFrame(p.Engine())) + " | ";
                if (c.drag)
                    p.DragTo(c.to);
                else
                    p.ClickAt(c.to);
                if (c.paused) {
                    p.Tick(2);
                    EXPECT_NEAR(p.Pos(), c.to, 1) << "the knob went back";
                    p.Press(IDC_PLAYER_PLAY);
                }
                EXPECT_NEAR(p.LandedNear(p.FrameAt(c.to), count, seen), p.FrameAt(c.to), 3) << seen;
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
                const int shown = ShownFrame(p.Engine());
                ASSERT_LT(shown, frames - 5);
                const unsigned long long count = p.Engine()->FrameCount();
                p.Press(IDC_PLAYER_LAST);
                // The player ends at once, instead of playing on to the end.
                ASSERT_TRUE(PumpUntil([&] { return p.Engine()->Ended(); }));
                EXPECT_LE(p.Engine()->FrameCount(), count + 3) << "from frame " << shown;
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
        p.DropAt(900);
        std::string seen;
        ASSERT_NEAR(p.LandedNear(p.FrameAt(900), p.Engine()->FrameCount(), seen), p.FrameAt(900), 3)
            << seen;
        p.Mouse(QEvent::MouseButtonPress, p.KnobAt(p.Pos()));
        ASSERT_TRUE(PumpUntil([&] { return p.Engine()->Ended(); }));
        p.Tick(); // the position timer sees the end with the knob held
        ASSERT_TRUE(p.Dialog().Started());
        p.Mouse(QEvent::MouseMove, p.KnobAt(700));
        p.Tick();
        EXPECT_NEAR(p.Pos(), 700, 1) << "the knob left the pointer";
        const unsigned long long count = p.Engine()->FrameCount();
        p.Mouse(QEvent::MouseButtonRelease, p.KnobAt(700));
        // Started again, the player goes to the drop once it knows its length (at the position
        // timer's next tick), long before playing from the start would reach it.
        const int target = p.FrameAt(700);
        seen.clear();
        ASSERT_TRUE(PumpUntil([&] {
            p.Tick();
            const int shown = ShownFrame(p.Engine());
            if (seen.empty() ||
                seen.substr(seen.rfind(' ', seen.size() - 2) + 1) != std::to_string(shown) + " ")
                seen += std::to_string(shown) + " ";
            return std::abs(shown - target) <= 3;
        })) << seen;
        EXPECT_LT(p.Engine()->FrameCount() - count, static_cast<unsigned long long>(target - 10))
            << seen;
        EXPECT_TRUE(p.Dialog().Started());
    });
}

} // namespace
