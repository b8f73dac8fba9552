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
// section searched, and fits a least-squares line through those places.
//
// A camera's picture is noisy and its sections small, so the tracing reads what it needs beyond
// the section (the section bounds only how far the edge is followed, not what is read around
// it), measures the noise where it starts, and fits what it reads to that noise: the sides'
// levels are then averaged over neighbouring rows, a place may lie as far from the line as the
// noise spreads it, the line is fitted again without the places that lie beyond that spread,
// and each row is read once more about that line over no more pixels than the edge's own
// transition takes. A trace shorter than the segment it began from does not replace it, counting
// only the segment's rows it could read across.
//
// Where the picture's border comes near the edge, a row reads that side narrower, down to a few
// pixels; where another edge runs close beside it (a grating's bars, a stage micrometer's lines),
// the sides are read short of it, as far as the mean profile across the edge where the trace
// starts shows it alone.
//
// What is traced must be an edge: its places lie straight, and the difference of its sides holds
// steadily along it. A run of noise or a texture's blotches, which the segment search can line
// up and a faint picture's wide gate lets the trace follow for a while, is refused.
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

// How far around a section the tracing may read, in pixels on every side: a caller that converts
// only part of a picture to gray converts the section widened by this much (within the picture).
constexpr int kEdgeTraceReach = 16;

// The straight edge through the segment a-b (whole pixels inside the section, x from the left and
// y from the top, a != b), followed within `section` (inclusive pixel bounds) and read within the
// gray area: its line from the first to the last place traced, in the direction from a to b.
// False, `line` untouched, where the gray values show no edge along the segment (too little
// contrast, no room to read across it) or trace it over less than the segment's length (of the
// rows beside which the picture leaves room to read).
bool TraceStraightEdge(const GrayArea& gray, const RECT& section, POINT a, POINT b,
                       ExactLine& line);

// The straight edge near the line a-b of an operator's drag (picture pixels, x from the left and
// y from the top), which may lie up to `reach` pixels across from the drag's middle and lean a
// few degrees from it, as the operator's hand goes: as TraceStraightEdge, in the direction from
// a to b. False, `line` untouched, where no straight edge of one contrast runs along most of the
// drag near it (plain noise, flat texture).
bool TraceEdgeAlong(const GrayArea& gray, const RECT& section, ExactLine drag, double reach,
                    ExactLine& line);

// Whether the gray values along the segment a-b (whole pixels, as TraceStraightEdge) show what it
// stands for where no trace follows it, a thin line (a scratch, a hair) or a step too faint to
// trace: in most of the rows it crosses, its pixel stands out the same way from the pixels a few
// beyond it on both sides, or those on one side differ the same way from those on the other, by
// more than the rows' own scatter can explain, over a dozen rows at least. A run of noise or of
// texture that a segment search lined up shows neither.
bool ShowsLineOrStep(const GrayArea& gray, POINT a, POINT b);
