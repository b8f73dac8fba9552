#include "wifi/SeekTrackbar.h"

#include "platform/win/controls/CommCtrl.h"

#include <algorithm>

int CSeekTrackbar::ValueAt(POINT point) const {
    RECT thumb{}, channel{};
    GetThumbRect(&thumb);
    GetChannelRect(&channel);
    int low = 0, high = 0;
    GetRange(low, high);
    const bool vertical = (GetStyle() & TBS_VERT) != 0;
    const int thumbLength = vertical ? thumb.bottom - thumb.top : thumb.right - thumb.left;
    // The knob's middle travels from the channel's start plus half the knob to its end minus
    // half the knob.
    const int start = (vertical ? channel.top : channel.left) + thumbLength / 2;
    const int travel =
        (vertical ? channel.bottom - channel.top : channel.right - channel.left) - thumbLength;
    if (travel <= 0 || high <= low)
        return low;
    const int along = std::clamp<int>((vertical ? point.y : point.x) - start, 0, travel);
    return low +
           static_cast<int>((static_cast<long long>(along) * (high - low) + travel / 2) / travel);
}

LRESULT CSeekTrackbar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        m_held = true;
        const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT thumb{};
        GetThumbRect(&thumb);
        // The knob moves under the pointer before the trackbar sees the press, which then
        // takes the knob for a drag.
        const bool onThumb = point.x >= thumb.left && point.x < thumb.right &&
                             point.y >= thumb.top && point.y < thumb.bottom;
        if (!onThumb)
            SetPos(ValueAt(point));
        break;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        m_held = false;
        break;
    default:
        break;
    }
    return CSliderCtrl::WindowProc(msg, wp, lp);
}
