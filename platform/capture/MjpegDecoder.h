// Motion-JPEG frames of a USB camera decoded by libjpeg-turbo straight into the 24-bit
// bottom-up BGR rows the grabbers get: no intermediate picture, no row flip afterwards.
// Cameras often leave out the Huffman tables (the standard ones are meant); libjpeg-turbo
// supplies them. A frame is refused, and nothing past its data is read, when it is not a
// whole JPEG picture of the expected size: a corrupt or cut-off frame, a size other than the
// format's, or a picture libjpeg can only finish with warnings (gray fill of lost data).
// A frame shown smaller than it comes can be decoded at a reduced scale (n/8 of its sides, in
// the inverse DCT itself): the cheaper picture for a preview, whose chroma is also spread
// without smoothing (libjpeg's merged upsampling, a few per cent less). The whole frame at scale
// 8/8 keeps libjpeg's default settings: the same picture, byte for byte, however often reduced
// ones were decoded before it. Decoding the entropy-coded data costs the same at every scale
// (half the whole decode or more for a detailed frame), so a reduced frame saves only the rest.
#pragma once

#include "platform/capture/JpegScale.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <memory>

namespace ms::capture {

class MjpegDecoder {
public:
    MjpegDecoder();
    ~MjpegDecoder();
    MjpegDecoder(const MjpegDecoder&) = delete;
    MjpegDecoder& operator=(const MjpegDecoder&) = delete;

    static constexpr int kWholeScale = kJpegWholeScale;

    // The scales' sizes and choice (JpegScale.h).
    static SIZE ScaledSize(LONG width, LONG height, int eighths) {
        return JpegScaledSize(width, height, eighths);
    }
    static int ScaleToShow(LONG width, LONG height, SIZE shown) {
        return JpegScaleToShow(width, height, shown);
    }

    // Decodes data[0, size), a picture of width x height, at eighths/8 into the rows of dst
    // (ScaledSize's, dstStride bytes apart, bottom-up). False when the frame is refused; dst
    // may then hold part of a picture.
    bool DecodeBottomUp(const BYTE* data, size_t size, LONG width, LONG height, BYTE* dst,
                        long dstStride, int eighths = kWholeScale);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ms::capture
