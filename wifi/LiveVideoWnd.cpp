#include "wifi/LiveVideoWnd.h"

#include "wifi/LiveStream.h"
#include "wifi/StreamPlayer.h"

#include "platform/win/gdi/Gdi.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kStallTimer = 1;
constexpr UINT kStallLookMs = 250;
// The free space around the text's box over a frame.
constexpr int kBoxMarginX = 8, kBoxMarginY = 4;

int TextWidth(HDC dc, std::u16string_view text) {
    SIZE size{};
    ::GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// How many of `word`'s first units fit into `width` (at least one).
size_t LongestFit(HDC dc, std::u16string_view word, int width) {
    size_t fits = 1, fails = word.size(); // fails does not fit
    while (fails - fits > 1) {
        const size_t middle = fits + (fails - fits) / 2;
        (TextWidth(dc, word.substr(0, middle)) <= width ? fits : fails) = middle;
    }
    return fits;
}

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

void CLiveVideoWnd::PaintText(HDC dc, const RECT& client, bool overFrame) {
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
    DrawAreaText(dc, client, text, brush, overFrame);
}

std::vector<std::u16string> CLiveVideoWnd::AreaTextLines(HDC dc, std::u16string_view text,
                                                         int width) {
    auto fits = [&](std::u16string_view s) { return TextWidth(dc, s) <= width; };
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t next = 0;
    while (next < text.size()) {
        const size_t space = std::min(text.find(u' ', next), text.size());
        std::u16string_view word = text.substr(next, space - next);
        next = space + 1;
        if (line.empty() ? fits(word) : fits(line + u' ' + std::u16string(word))) {
            line = line.empty() ? std::u16string(word) : line + u' ' + std::u16string(word);
            continue;
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        // A word wider than the area goes on over as many lines as it needs.
        while (word.size() > 1 && !fits(word)) {
            size_t n = LongestFit(dc, word, width);
            if (n < word.size() && IsLowSurrogate(word[n]) && n > 1)
                --n; // a character of two units stays whole
            lines.emplace_back(word.substr(0, n));
            word.remove_prefix(n);
        }
        line = std::u16string(word);
    }
    if (!line.empty() || lines.empty())
        lines.push_back(std::move(line));
    return lines;
}

void CLiveVideoWnd::DrawAreaText(HDC dc, const RECT& client, std::u16string_view text, HBRUSH brush,
                                 bool overFrame) {
    const int areaWidth = client.right - client.left, areaHeight = client.bottom - client.top;
    // Room for the box's margins on either side, as over a frame.
    const std::vector<std::u16string> lines =
        AreaTextLines(dc, text, std::max(1, areaWidth - 2 * kBoxMarginX));
    TEXTMETRICW metrics{};
    ::GetTextMetrics(dc, &metrics);
    const int lineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
    const int height = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const std::u16string& line : lines)
        widest = std::max(widest, TextWidth(dc, line));
    // Centred; a text taller than the area begins at its top.
    int y = client.top + std::max(0, (areaHeight - height) / 2);
    if (overFrame) {
        // Over the picture the text gets a box of the background, so it reads on any frame.
        const int x = client.left + (areaWidth - widest) / 2 - kBoxMarginX;
        const RECT box{x, y - kBoxMarginY, x + widest + 2 * kBoxMarginX, y + height + kBoxMarginY};
        ::FillRect(dc, &box, brush);
    } else {
        ::FillRect(dc, &client, brush);
    }
    ::SetBkMode(dc, TRANSPARENT);
    // TextOut shows the camera's words as they are ('&' is no mnemonic prefix here).
    for (const std::u16string& line : lines) {
        const int x = client.left + (areaWidth - TextWidth(dc, line)) / 2;
        ::TextOut(dc, x, y, line.c_str(), static_cast<int>(line.size()));
        y += lineHeight;
    }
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
            PaintText(dc, client, framed);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
