// The WiFi camera's frames as the live view decodes them: any bytes as one part of the stream,
// decoded by one decoder kept for the whole run (as the stream's thread keeps it) at the sizes
// the video area shows (640 x 480 and smaller, the whole picture when the area is unknown) and
// whole, as a snapshot asks. A decoded picture has the size the scale gives and the buffer
// exactly its rows; a refused frame must not spoil the decoder: a good frame decodes after
// every input.
#include "platform/capture/JpegScale.h"
#include "tests/support/MjpegFrame.h"
#include "wifi/StreamJpeg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The areas a frame is decoded for: unknown (whole), the video area, a smaller window, and
// shrunk far down.
constexpr int kAreas[][2] = {{0, 0}, {640, 480}, {300, 240}, {100, 75}};

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wifi::JpegFrameDecoder decoder;
    static std::vector<BYTE> pixels;
    static const std::vector<unsigned char> good = ms_test::GradientMjpegFrame(32, 16);

    for (const auto& area : kAreas) {
        int w = 0, h = 0, fw = 0, fh = 0;
        if (!decoder.DecodeScaled(data, size, area[0], area[1], pixels, w, h, fw, fh))
            continue;
        const int eighths = wifi::ScaleNumerator(fw, fh, area[0], area[1]);
        const SIZE scaled = ms::capture::JpegScaledSize(fw, fh, eighths);
        Check(w == scaled.cx && h == scaled.cy && w > 0 && h > 0);
        Check(pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    int w = 0, h = 0;
    if (decoder.DecodeWhole(data, size, pixels, w, h))
        Check(w > 0 && h > 0 && pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 3);

    int gw = 0, gh = 0, gfw = 0, gfh = 0;
    Check(decoder.DecodeScaled(good.data(), good.size(), 0, 0, pixels, gw, gh, gfw, gfh));
    Check(gw == 32 && gh == 16 && gfw == 32 && gfh == 16);
    return 0;
}
