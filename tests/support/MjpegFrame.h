// A Motion-JPEG frame as USB cameras send it, for the simulated camera and the decode
// benchmark: baseline, 4:2:2, from an RGB picture given row by row.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace ms_test {

// A JPEG written by libjpeg: `components` samples a pixel in colour space `space`, the
// encoder's defaults changed by configure(c) before it starts, fillRow(y, samples) writing row y
// (from the top).
template <class Configure, class FillRow>
std::vector<unsigned char> EncodeJpeg(unsigned width, unsigned height, int components,
                                      J_COLOR_SPACE space, Configure configure, FillRow fillRow) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    configure(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * components);
    while (c.next_scanline < height) {
        fillRow(c.next_scanline, row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> jpeg(out, out + size);
    std::free(out);
    return jpeg;
}

// fillRow(y, rgb) writes row y (from the top) as width RGB triples.
template <class FillRow>
std::vector<unsigned char> EncodeMjpegFrame(unsigned width, unsigned height, int quality,
                                            FillRow fillRow) {
    return EncodeJpeg(
        width, height, 3, JCS_RGB,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, quality, TRUE);
            c.comp_info[0].h_samp_factor = 2;
            c.comp_info[0].v_samp_factor = 1;
        },
        fillRow);
}

// A small frame that any decoder must take: red across, green down, blue at half.
inline std::vector<unsigned char> GradientMjpegFrame(unsigned width, unsigned height) {
    return EncodeMjpegFrame(width, height, 80, [&](unsigned y, unsigned char* rgb) {
        for (unsigned x = 0; x < width; ++x) {
            rgb[3 * x] = static_cast<unsigned char>(256 * x / width);
            rgb[3 * x + 1] = static_cast<unsigned char>(256 * y / height);
            rgb[3 * x + 2] = 128;
        }
    });
}

} // namespace ms_test
