// The camera's motion-JPEG frames decoded by libjpeg-turbo: for the live view at the size they
// are shown (the decoder's own scaling, 1/8, 1/4 or 1/2 of the picture, the smallest such size
// that still covers the area the picture is fitted into, as the USB camera's frames are:
// platform/capture/JpegScale.h), and whole for a snapshot, a frozen frame or a
// reader that asks for the full picture. One decoder is used by one thread at a time; it keeps
// its tables and buffers from frame to frame. A frame that is no whole JPEG picture is refused
// (a corrupt or cut-off frame, which libjpeg would finish with grey), and so, from its header
// alone, is a picture whose whole rows would take more than a part of the stream may
// (StreamParts::kLargestPart, 32 MB: 4096 x 2048 pixels of 4 bytes).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace wifi {

// The numerator M (1, 2, 4 or 8) of the scale M/8 at which a picture of `width` x `height`
// decodes to the smallest size that still covers its fitted size in an area of `areaWidth` x
// `areaHeight` (the aspect kept, as the video area shows it). 8 when no reduced scale covers
// it (the area is more than half the picture's size), or the area is unknown (0).
int ScaleNumerator(int width, int height, int areaWidth, int areaHeight);

class JpegFrameDecoder {
public:
    JpegFrameDecoder();
    ~JpegFrameDecoder();
    JpegFrameDecoder(const JpegFrameDecoder&) = delete;
    JpegFrameDecoder& operator=(const JpegFrameDecoder&) = delete;

    // Decodes `data` for an area of areaWidth x areaHeight (0 x 0: whole) into `bgrx`
    // (top-down rows of width x 4 bytes: blue, green, red, unused; resized as needed). The
    // picture's own size goes to fullWidth x fullHeight, the decoded size to width x height.
    bool DecodeScaled(const BYTE* data, size_t size, int areaWidth, int areaHeight,
                      std::vector<BYTE>& bgrx, int& width, int& height, int& fullWidth,
                      int& fullHeight);
    // The whole picture as top-down rows of width x 3 bytes (blue, green, red), for the image
    // library's writers.
    bool DecodeWhole(const BYTE* data, size_t size, std::vector<BYTE>& bgr, int& width,
                     int& height);

private:
    bool Decode(const BYTE* data, size_t size, int areaWidth, int areaHeight, int pixelBytes,
                std::vector<BYTE>& out, int& width, int& height, int& fullWidth, int& fullHeight);
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace wifi
