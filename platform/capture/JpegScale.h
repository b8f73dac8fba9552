// The reduced scales at which the program decodes a motion-JPEG frame shown smaller than it
// comes (libjpeg-turbo's scaling in the inverse DCT), shared by the USB camera's decoder and the
// WiFi camera's stream. Only 1/8, 1/4 and 1/2 pay: libjpeg-turbo has fast inverse DCTs for those
// alone, so at 3/8 a frame costs more than at 4/8, and at 5/8 to 7/8 more than whole (1.2 to
// 1.9 times).
#pragma once

#include "platform/win/WinTypes.h"

namespace ms::capture {

// A scale is given in eighths of each side; this one is the whole frame.
inline constexpr int kJpegWholeScale = 8;

// The picture of a width x height frame decoded at eighths/8: each side rounded up, as libjpeg
// does (jdiv_round_up(side * scale_num, scale_denom)).
inline SIZE JpegScaledSize(LONG width, LONG height, int eighths) {
    return SIZE{(width * eighths + kJpegWholeScale - 1) / kJpegWholeScale,
                (height * eighths + kJpegWholeScale - 1) / kJpegWholeScale};
}

// The smallest of the scales 1/8, 2/8 and 4/8 at which a width x height frame still covers
// `shown` on both sides; 8 (the whole frame) when none does, or `shown` is empty.
inline int JpegScaleToShow(LONG width, LONG height, SIZE shown) {
    if (width <= 0 || height <= 0 || shown.cx <= 0 || shown.cy <= 0)
        return kJpegWholeScale;
    for (int eighths = 1; eighths < kJpegWholeScale; eighths *= 2) {
        const SIZE scaled = JpegScaledSize(width, height, eighths);
        if (scaled.cx >= shown.cx && scaled.cy >= shown.cy)
            return eighths;
    }
    return kJpegWholeScale;
}

} // namespace ms::capture
