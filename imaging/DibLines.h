// The straight-segment search of the edge detection, in a library of its own (libDibLines.so
// beside the program) that the image library loads on the first automatic line measurement:
// the search runs on OpenCV, and the programs start without loading it and what it brings.
#pragma once

extern "C" {

// The segments found in the 8-bit picture `pixels` (`width` x `height`, rows `stride` bytes
// apart; non-zero pixels are the edges), dilated first by a 3 x 3 square when `dilate` is
// non-zero: those of the Hough search at the highest threshold from maxThreshold down to
// minThreshold that yields any (see DibHough.h). Writes at most `capacity` segments to
// `segments` as x1, y1, x2, y2 and returns how many were found (more than written when
// `capacity` is short); -1 when the search failed.
//
// An outline of more edge pixels than the search looks at (kMostSearchedPoints, DibHough.h)
// is searched on that many of them, spread over it by their places: the search's cost grows
// with the pixels, and such an outline is mostly that of texture or noise (about half the
// pixels of a grainy ground), in which no straight edge stands out that would not stand out
// as well from an even share of its pixels. There the segments are those of the spread
// pixels, each still lying on the outline; they show where an edge lies, and the tracing of
// its gray values measures it.
typedef int DibLinesFindFunction(const unsigned char* pixels, int width, int height, int stride,
                                 int dilate, int maxThreshold, int minThreshold, int* segments,
                                 int capacity);
}

inline constexpr char16_t kDibLinesLibrary[] = u"DibLines.dll"; // libDibLines.so, see LoadLibraryW
inline constexpr char kDibLinesFind[] = "DibLinesFind";
