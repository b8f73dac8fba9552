// A small grey progressive JPEG of exactly `scans` scans (2 to 127), written by libjpeg from a
// scan script of its own: the DC coefficients in one scan, then the AC coefficients in as many
// bands as it takes, each of the first ones refined by a second scan. For the scan bound of the
// decoders: a real file of many scans, not a hand-made byte stream.
#pragma once

#include "tests/support/MjpegFrame.h"

#include <vector>

namespace ms_test {

inline std::vector<unsigned char> ProgressiveJpeg(unsigned width, unsigned height, int scans) {
    // One DC scan, then `bands` AC bands of which the first `refined` take two scans each.
    const int bands = scans - 1 < 63 ? scans - 1 : 63;
    const int refined = scans - 1 - bands;
    if (bands < 1 || refined > bands)
        return {};
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int b = 0; b < bands; ++b) {
        // Band b is coefficient b + 1, the last one running to 63.
        const int first = b + 1, last = b + 1 == bands ? 63 : b + 1;
        script.push_back({1, {0}, first, last, 0, b < refined ? 1 : 0});
    }
    for (int b = 0; b < refined; ++b)
        script.push_back({1, {0}, b + 1, b + 1, 1, 0});

    return EncodeJpeg(
        width, height, 1, JCS_GRAYSCALE,
        [&](jpeg_compress_struct& c) {
            c.scan_info = script.data();
            c.num_scans = static_cast<int>(script.size());
        },
        [width](unsigned y, unsigned char* gray) {
            for (unsigned x = 0; x < width; ++x)
                gray[x] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
        });
}

} // namespace ms_test
