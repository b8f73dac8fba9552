// The video area of the main window (static 1000) and of the video player (1113): the live
// stream's frames (or the player's) while they come, else the static's own text ("Connecting...,
// please wait.") in red on black, as the main window's colours give it. When no frame has come for
// two seconds the same text shows over the last frame, so a camera that went away is seen (a timer
// of the area looks four times a second). The frames are painted on the UI thread from the stream's
// queue of handed-over frames, one per paint; the stream queues the repaints (and sets its own
// timer, LiveStream::kRepaintTimer, on the area) and learns the area's size for its decoding
// from each paint.
#pragma once

#include "platform/mfc/AfxWin.h"

#include <string>
#include <string_view>
#include <vector>

class StreamPlayer;
namespace wifi {
class LiveStream;
}

class CLiveVideoWnd : public CWnd {
public:
    // A frame older than this counts as a lost camera.
    static constexpr long long kStalledMs = 2000;

    // The stream whose frames are shown (borrowed; null: none). UI thread; the stream must
    // outlive its time here, so it is taken away before the stream goes.
    void SetStream(wifi::LiveStream* stream);
    const wifi::LiveStream* Stream() const { return m_stream; }
    // The video player's frames instead (borrowed; null: none), on the same terms.
    void SetPlayer(const StreamPlayer* player);
    // The last paint drew the text over a frame because none came for kStalledMs.
    bool ShowsStalledNotice() const { return m_noticeShown; }

    // The area's text drawn centred in `client` of `dc` with the DC's font and text colour,
    // broken into lines that fit the area's width (at spaces; a word wider than the area where
    // it must), so that a long text, such as a camera's long refusal, keeps its start in sight.
    // Over a frame the lines get a box of `brush`, so they read on any picture; else `brush`
    // fills the area first.
    static void DrawAreaText(HDC dc, const RECT& client, std::u16string_view text, HBRUSH brush,
                             bool overFrame);
    // The lines DrawAreaText draws `text` in, for an area `width` pixels wide.
    static std::vector<std::u16string> AreaTextLines(HDC dc, std::u16string_view text, int width);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool Stalled() const;
    // The area's text in the colours its parent gives it; the background too unless over a
    // frame.
    void PaintText(HDC dc, const RECT& client, bool overFrame);
    wifi::LiveStream* m_stream = nullptr;
    const StreamPlayer* m_player = nullptr;
    bool m_noticeShown = false;
};
