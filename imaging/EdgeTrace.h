// The exact line of a straight edge of which a detector found a segment.
//
// A segment found on a binary outline lies on whole pixels: on an edge that leans by less than a
// pixel over the segment's length it is one straight run of the edge's pixel staircase, exactly
// along the rows or the columns, and its ends carry a pixel's error into every angle, distance
// and calibration measured on them. The tracing instead reads the gray values across the edge,
// row by row (or column by column, for an edge nearer the horizontal), and takes the edge's
// place in each to a fraction of a pixel from the share of either side's level in the pixels
// it crosses: exact for an antialiased or blurred edge, the pixel boundary for a sharp one. It
// follows the edge from the found segment's middle as far as the edge stays straight within the
// area, and fits a least-squares line through those places.
//
// Pure code over an 8-bit gray picture; any thread.
#pragma once

#include "imaging/ExactLine.h"
#include "platform/win/WinTypes.h"

// An 8-bit gray picture stored bottom-up (row y from the top at bits + (height - 1 - y) *
// stride), of which the pixels from (left, top) to (right, bottom), inclusive, may be read.
struct GrayArea {
    const BYTE* bits = nullptr;
    int stride = 0;
    int height = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
};

// The straight edge through the segment a-b (whole pixels inside the area, x from the left and
// y from the top, a != b), followed within the area: its line from the first to the last place
// traced, in the direction from a to b. False, `line` untouched, where the gray values show no
// edge along the segment (too little contrast, an area too narrow to read across it).
bool TraceStraightEdge(const GrayArea& gray, POINT a, POINT b, ExactLine& line);
