#include "wifi/FittedFrame.h"

#include "platform/win/gdi/Gdi.h"

namespace wifi {

bool PaintFittedFrame(HDC dc, const RECT& client, const BYTE* rows, int rowWidth, int rowHeight,
                      int pictureWidth, int pictureHeight) {
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    const int fw = pictureWidth, fh = pictureHeight;
    if (cw <= 0 || ch <= 0 || !rows || rowWidth <= 0 || rowHeight <= 0 || fw <= 0 || fh <= 0)
        return false;
    // Fitted with the aspect kept: the wider of the two ratios decides.
    int dw = cw, dh = ch;
    if (static_cast<long long>(fw) * ch > static_cast<long long>(fh) * cw)
        dh = static_cast<int>(static_cast<long long>(fh) * cw / fw);
    else
        dw = static_cast<int>(static_cast<long long>(fw) * ch / fh);
    const int x = client.left + (cw - dw) / 2, y = client.top + (ch - dh) / 2;

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bars[] = {{client.left, client.top, client.right, y},
                         {client.left, y + dh, client.right, client.bottom},
                         {client.left, y, x, y + dh},
                         {x + dw, y, client.right, y + dh}};
    for (const RECT& bar : bars)
        if (bar.right > bar.left && bar.bottom > bar.top)
            FillRect(dc, &bar, black);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rowWidth;
    info.bmiHeader.biHeight = -rowHeight; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, x, y, dw, dh, 0, 0, fw, fh, rows, &info, DIB_RGB_COLORS, SRCCOPY);
    return true;
}

} // namespace wifi
