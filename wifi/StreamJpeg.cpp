#include "wifi/StreamJpeg.h"

#include "wifi/StreamParts.h"

#include "platform/capture/JpegErrorTrap.h"
#include "platform/capture/JpegScale.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace wifi {

namespace {

// A frame the program would not hold: larger than any camera's.
constexpr unsigned kLargestSide = 16384;
// The whole picture's rows (4 bytes a pixel, as the live view holds them) may take no more than
// a part of the stream may: the header alone decides, before anything of the picture's size is
// allocated, so a few hundred bytes that claim 16384 x 16384 pixels cost no gigabyte of rows
// (nor libjpeg's coefficients of a progressive picture that large).
constexpr unsigned long long kLargestPicture = StreamParts::kLargestPart;

} // namespace

int ScaleNumerator(int width, int height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return 8;
    // The fitted size: the wider of the two ratios decides, as the painting does.
    long long fitWidth = areaWidth, fitHeight = areaHeight;
    if (static_cast<long long>(width) * areaHeight > static_cast<long long>(height) * areaWidth)
        fitHeight = static_cast<long long>(height) * areaWidth / width;
    else
        fitWidth = static_cast<long long>(width) * areaHeight / height;
    return ms::capture::JpegScaleToShow(
        width, height, SIZE{static_cast<LONG>(fitWidth), static_cast<LONG>(fitHeight)});
}

struct JpegFrameDecoder::State : ms::capture::JpegDecompressor {};

JpegFrameDecoder::JpegFrameDecoder() : m_state(std::make_unique<State>()) {}

JpegFrameDecoder::~JpegFrameDecoder() = default;

bool JpegFrameDecoder::DecodeScaled(const BYTE* data, size_t size, int areaWidth, int areaHeight,
                                    std::vector<BYTE>& bgrx, int& width, int& height,
                                    int& fullWidth, int& fullHeight) {
    return Decode(data, size, areaWidth, areaHeight, 4, bgrx, width, height, fullWidth, fullHeight);
}

bool JpegFrameDecoder::DecodeWhole(const BYTE* data, size_t size, std::vector<BYTE>& bgr,
                                   int& width, int& height) {
    int fullWidth = 0, fullHeight = 0;
    return Decode(data, size, 0, 0, 3, bgr, width, height, fullWidth, fullHeight);
}

bool JpegFrameDecoder::Decode(const BYTE* data, size_t size, int areaWidth, int areaHeight,
                              int pixelBytes, std::vector<BYTE>& out, int& width, int& height,
                              int& fullWidth, int& fullHeight) {
    State& s = *m_state;
    if (!s.created || !data || size < 4)
        return false;
    jpeg_decompress_struct& c = s.cinfo;
    if (setjmp(s.err.jump) != 0) {
        jpeg_abort_decompress(&c);
        return false;
    }
    s.err.mgr.num_warnings = 0;
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK || c.image_width == 0 || c.image_height == 0 ||
        c.image_width > kLargestSide || c.image_height > kLargestSide ||
        4ull * c.image_width * c.image_height > kLargestPicture ||
        (c.num_components != 1 && c.num_components != 3)) {
        jpeg_abort_decompress(&c);
        return false;
    }
    fullWidth = static_cast<int>(c.image_width);
    fullHeight = static_cast<int>(c.image_height);
    c.out_color_space = pixelBytes == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    c.scale_num =
        static_cast<unsigned>(ScaleNumerator(fullWidth, fullHeight, areaWidth, areaHeight));
    c.scale_denom = 8;
    jpeg_start_decompress(&c);
    width = static_cast<int>(c.output_width);
    height = static_cast<int>(c.output_height);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
    // Only a larger frame allocates; the rows are written in place.
    if (out.size() != stride * static_cast<size_t>(height))
        out.resize(stride * static_cast<size_t>(height));
    s.rows.resize(static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        s.rows[static_cast<size_t>(r)] = out.data() + static_cast<size_t>(r) * stride;
    while (c.output_scanline < c.output_height) {
        const JDIMENSION left = c.output_height - c.output_scanline;
        if (jpeg_read_scanlines(&c, s.rows.data() + c.output_scanline, left) == 0)
            break;
    }
    const bool whole = c.output_scanline == c.output_height;
    if (whole)
        jpeg_finish_decompress(&c);
    else
        jpeg_abort_decompress(&c);
    return whole && s.err.mgr.num_warnings == 0;
}

} // namespace wifi
