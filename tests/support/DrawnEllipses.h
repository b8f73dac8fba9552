// The ellipses a painter draws, as their boxes, read from a recording DC: for tests that check
// the size of a circle drawn without depending on its pixels.
#pragma once

#include "platform/win/gdi/RecordingDC.h"

#include <functional>
#include <vector>

namespace ms::test {

// The box of each Ellipse call `draw` makes on a fresh recording DC of width x height.
inline std::vector<RECT> DrawnEllipses(int width, int height,
                                       const std::function<void(HDC)>& draw) {
    HDC dc = ms::CreateRecordingDC(width, height);
    ms::TakeRecordedCalls(dc);
    draw(dc);
    std::vector<RECT> boxes;
    for (const ms::GdiCall& call : ms::TakeRecordedCalls(dc))
        if (call.name == "Ellipse" && call.args.size() == 4)
            boxes.push_back(RECT{static_cast<LONG>(call.args[0]), static_cast<LONG>(call.args[1]),
                                 static_cast<LONG>(call.args[2]), static_cast<LONG>(call.args[3])});
    DeleteDC(dc);
    return boxes;
}

} // namespace ms::test
