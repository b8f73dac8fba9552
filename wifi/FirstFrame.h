// A recording's first frame, read by the program itself (FFmpeg's demuxer, libjpeg-turbo for
// the motion-JPEG that Wavenor records) for the video player to show the moment it opens or
// starts again. The library that plays the file shows its first picture only once its own
// threads have decoded it and its clock says it is due, and a picture that comes too late it
// drops: of a recording of one frame, on a busy machine, nothing may be shown at all. Reading
// stops at the second frame, and the fragments' indexes are not read ahead, so that a recording
// of any length costs its header and two frames. The file is read as an MP4 (FFmpeg's
// "mov,mp4,m4a,3gp,3g2,mj2" demuxer) and as nothing else, whatever else FFmpeg could make of it.
//
// Any thread; the caller waits for it (a few milliseconds for a recording on a local disk, the
// first call longer, as it loads FFmpeg's libraries).
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace wifi {

struct FirstFrame {
    enum class Found {
        Frame,   // its first frame is in `bgrx`
        NoVideo, // not an MP4 that FFmpeg opens, or one read to its end without a video frame
        Unknown, // not decided here: a codec other than motion-JPEG, a frame that does not
                 // decode, a read that failed after the open, FFmpeg (or its MP4 demuxer)
                 // missing; the player's library decides
    };
    Found found = Found::Unknown;
    // Top-down rows of width x 4 bytes: blue, green, red, unused.
    std::vector<BYTE> bgrx;
    int width = 0, height = 0;
    // The recording holds no other video frame (with Found::Frame).
    bool only = false;
};

// The first video frame of the file at `path` (UTF-8).
FirstFrame ReadFirstFrame(const std::string& path);

} // namespace wifi
