// A still's picture as values: the frame, the finished live measurements, the guide shapes and
// the switched-on overlays as they stood when the still was taken, and the picture composed
// from them. The main window takes the values on the UI thread; composing reads nothing else,
// so it may run on any thread (the still writer's), on a memory DC and a bitmap of its own.
#pragma once

#include "capture/GrabberCallbacks.h"
#include "capture/LiveShapes.h"
#include "shell/SnapshotOverlays.h"

#include "platform/win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

// A frame: its 24-bit header and the rows it describes (the frame grabber's copy, handed over,
// or a copy of it).
struct StillFrame {
    BITMAPINFOHEADER header{};
    FrameBytes rows;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
    int Width() const { return header.biWidth; }
    int Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
};

struct StillScene {
    StillFrame frame;
    int width = 0, height = 0;           // the capture size, the picture's
    std::vector<CMeasureRecord> shapes;  // the finished live measurements, in list order
    std::vector<CPolylineRecord> guides; // the guide shapes, in list order
    LiveDrawContext context;             // preview to picture scale, unit, precision, ...
    SnapshotOverlays overlays;           // drawn in `unit`, whatever overlays.unit says
    std::u16string unit;
};

// The frame drawn one to one into a picture of the capture size (a frame of another size keeps
// its top-left corner, the rest black), with the measurements, the guides and the overlays over
// it; null when there is no frame or no bitmap could be made. The picture is `into` when that is
// a bitmap of the capture size (made by an earlier call and not selected into a DC: drawn over
// anew, so that stills made one after another write into memory already in use instead of
// paying a page fault for every 4 kB of a new picture), otherwise a new 32-bit top-down DIB
// section, whose rows WriteStillPicture encodes as they are, and which the caller deletes. Any
// thread.
HBITMAP ComposeStill(const StillScene& scene, HBITMAP into = nullptr);
