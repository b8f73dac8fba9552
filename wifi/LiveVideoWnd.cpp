#include "wifi/LiveVideoWnd.h"

#include "wifi/LiveStream.h"
#include "wifi/StreamPlayer.h"

#include "platform/win/gdi/Gdi.h"

namespace {

constexpr UINT_PTR kStallTimer = 1;
constexpr UINT kStallLookMs = 250;

} // namespace

void CLiveVideoWnd::SetStream(wifi::LiveStream* stream) {
    m_stream = stream;
    m_noticeShown = false;
    if (!m_hWnd)
        return;
    if (stream) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        stream->SetShownSize(client.right - client.left, client.bottom - client.top);
        ::SetTimer(m_hWnd, kStallTimer, kStallLookMs, nullptr);
    } else
        ::KillTimer(m_hWnd, kStallTimer);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CLiveVideoWnd::SetPlayer(const StreamPlayer* player) {
    m_player = player;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CLiveVideoWnd::Stalled() const {
    return m_stream && m_stream->FrameCount() > 0 &&
           m_stream->MillisecondsSinceFrame() >= kStalledMs;
}

void CLiveVideoWnd::DrawText(HDC dc, const RECT& client, bool overFrame) {
    HWND parent = ::GetParent(m_hWnd);
    // The parent sets the text colour and gives the background brush.
    HBRUSH brush = parent
                       ? reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(m_hWnd)))
                       : nullptr;
    if (!brush)
        brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    WCHAR text[256] = {};
    ::GetWindowText(m_hWnd, text, 256);
    if (overFrame) {
        // Over the picture the text gets a box of the background, so it reads on any frame.
        RECT extent = client;
        ::DrawText(dc, text, -1, &extent, DT_CALCRECT | DT_SINGLELINE);
        const int w = extent.right - extent.left + 16, h = extent.bottom - extent.top + 8;
        const int x = client.left + (client.right - client.left - w) / 2;
        const int y = client.top + (client.bottom - client.top - h) / 2;
        const RECT box{x, y, x + w, y + h};
        ::FillRect(dc, &box, brush);
    } else {
        ::FillRect(dc, &client, brush);
    }
    ::SetBkMode(dc, TRANSPARENT);
    RECT box = client;
    ::DrawText(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CLiveVideoWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // the paint covers everything
    case WM_SETTEXT: {
        const LRESULT result = CWnd::WindowProc(msg, wp, lp);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return result;
    }
    case WM_TIMER:
        if (wp == kStallTimer) {
            if (Stalled() != m_noticeShown)
                ::InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        if (m_stream)
            m_stream->SetShownSize(client.right - client.left, client.bottom - client.top);
        const bool framed = (m_stream && m_stream->PaintFrame(dc, client)) ||
                            (m_player && m_player->PaintFrame(dc, client));
        m_noticeShown = framed && Stalled();
        if (!framed || m_noticeShown)
            DrawText(dc, client, framed);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
