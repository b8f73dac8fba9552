// Fitting a picture into a frame of another size, as a recording takes frames of a capture size
// other than its video's: the whole picture, undistorted and centred, the rest black. Pure code
// over plain pixel rows (no image class, no platform); the caller decides the thread.
#pragma once

#include <cstdint>
#include <vector>

namespace ms::imaging {

// Where the fitted picture stands in the frame: its first column and row (counted from the
// start of the frame's rows) and its size. Scaled by the same factor both ways, it takes the
// frame's whole width or whole height, whichever the picture is relatively larger in (at least
// one pixel the other way): a picture wider than the frame stands in a band across it, a taller
// one in a band from top to bottom.
struct FitPlace {
    int left = 0, first = 0;
    int width = 0, height = 0;
};
FitPlace PlaceOfFit(int width, int height, int frameWidth, int frameHeight);

// The bytes of one row of 24-bit pixels, padded to 4 bytes as a DIB's rows are.
inline long Rgb24RowBytes(int width) {
    return (static_cast<long>(width) * 3 + 3) & ~3L;
}

// Fits `rows` (width x height 24-bit pixels, Rgb24RowBytes(width) bytes a row, never read past
// its last row's pixels) into `out`, which is made frameWidth x frameHeight in the same layout
// and row order: the picture at PlaceOfFit, everything else (bars and row padding) zero.
//
// A box filter: when the picture shrinks, each frame pixel is the rounded mean of the whole
// block of picture pixels it covers, the blocks (widths and heights of floor or ceiling of the
// factor) tiling the picture, so every picture pixel counts, once. When it grows, each frame
// pixel is the picture pixel it lies on. A picture without pixels gives a black frame, a frame
// without pixels an empty `out`. Cost: one pass over the picture, then one division per frame
// pixel and channel (bench/imaging/PictureFit_bench.cpp).
void FitPicture(const uint8_t* rows, int width, int height, int frameWidth, int frameHeight,
                std::vector<uint8_t>& out);

} // namespace ms::imaging
