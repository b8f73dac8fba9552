// Puts a frame of 32-bit top-down rows into a window's client area as a player's own output
// window would: scaled to fit with its aspect kept, centred, the bars around it black. One
// StretchDIBits; the caller holds whatever lock guards the rows.
#pragma once

#include "platform/win/WinTypes.h"

namespace wifi {

// `rows` hold rowWidth x rowHeight pixels (B, G, R, unused); the picture is their top-left
// pictureWidth x pictureHeight (a decoder may pad its rows). False (nothing drawn) for an empty
// client or frame.
bool PaintFittedFrame(HDC dc, const RECT& client, const BYTE* rows, int rowWidth, int rowHeight,
                      int pictureWidth, int pictureHeight);

} // namespace wifi
