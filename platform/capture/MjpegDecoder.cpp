#include "platform/capture/MjpegDecoder.h"

#include "platform/capture/JpegErrorTrap.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace ms::capture {

struct MjpegDecoder::State : JpegDecompressor {};

MjpegDecoder::MjpegDecoder() : m_state(std::make_unique<State>()) {}

MjpegDecoder::~MjpegDecoder() = default;

bool MjpegDecoder::DecodeBottomUp(const BYTE* data, size_t size, LONG width, LONG height, BYTE* dst,
                                  long dstStride, int eighths) {
    State& s = *m_state;
    if (!s.created || !data || size < 4 || width <= 0 || height <= 0 || eighths < 1 ||
        eighths > kWholeScale)
        return false;
    jpeg_decompress_struct& c = s.cinfo;
    if (setjmp(s.err.jump) != 0) {
        jpeg_abort_decompress(&c);
        return false;
    }
    s.err.mgr.num_warnings = 0;
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&c);
        return false;
    }
    if (c.image_width != static_cast<JDIMENSION>(width) ||
        c.image_height != static_cast<JDIMENSION>(height) || c.num_components != 3) {
        jpeg_abort_decompress(&c);
        return false;
    }
    c.out_color_space = JCS_EXT_BGR;
    // jpeg_read_header put back the default settings; a whole frame is decoded with them.
    c.scale_num = static_cast<unsigned>(eighths);
    c.scale_denom = kWholeScale;
    if (eighths < kWholeScale)
        c.do_fancy_upsampling = FALSE;
    const SIZE out = ScaledSize(width, height, eighths);
    jpeg_start_decompress(&c);
    if (c.output_width != static_cast<JDIMENSION>(out.cx) ||
        c.output_height != static_cast<JDIMENSION>(out.cy) || c.output_components != 3) {
        jpeg_abort_decompress(&c);
        return false;
    }
    // The picture's top row is the last row of the bottom-up frame.
    s.rows.resize(static_cast<size_t>(out.cy));
    for (LONG r = 0; r < out.cy; ++r)
        s.rows[static_cast<size_t>(r)] = dst + static_cast<size_t>(out.cy - 1 - r) * dstStride;
    while (c.output_scanline < c.output_height) {
        JDIMENSION left = c.output_height - c.output_scanline;
        if (jpeg_read_scanlines(&c, s.rows.data() + c.output_scanline, left) == 0)
            break;
    }
    bool whole = c.output_scanline == c.output_height;
    if (whole)
        jpeg_finish_decompress(&c);
    else
        jpeg_abort_decompress(&c);
    return whole && s.err.mgr.num_warnings == 0;
}

} // namespace ms::capture
