#include "measure/ArcDraw.h"

#include "measure/Geometry.h"
#include "platform/win/gdi/Gdi.h"

#include <cmath>

void DrawArcThroughPoints(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3) {
    ExactCircle circle;
    int counterClockwise = 0;
    if (!CircleThroughPoints(POINT{x1, y1}, POINT{x2, y2}, POINT{x3, y3}, circle,
                             &counterClockwise) ||
        !(circle.r < 1e9))
        return; // no arc, or one no pixel can hold
    // The exact circle, its centre and radius rounded only now, to the pixels drawn.
    const POINT c = CentrePixel(circle);
    const int r = static_cast<int>(std::floor(circle.r + 0.5));
    // Arc runs counter-clockwise from its start to its end point: from p1 when the three
    // points run counter-clockwise on the screen, else from p3, so that it passes through p2.
    if (counterClockwise)
        Arc(hdc, c.x - r, c.y - r, c.x + r, c.y + r, x1, y1, x3, y3);
    else
        Arc(hdc, c.x - r, c.y - r, c.x + r, c.y + r, x3, y3, x1, y1);
}
