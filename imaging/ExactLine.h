// A straight line as measured, never rounded: its two ends, x from the left and y from the top
// of the picture, on the scale of the pixels' centres (pixel (x, y) covers x - 0.5 to x + 0.5).
// Only a figure drawn or a record kept rounds, at the end.
#pragma once

struct ExactLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// The operator's drag along an edge, in picture pixels as ExactLine. Its ends are put by hand,
// a few pixels off the edge, so the edge may cross the drag's rows up to `reach` pixels from it.
struct EdgeDrag {
    ExactLine line;
    double reach = 0.0;
};
