// Measurement geometry shared by the live view, the photo-measure canvas and the WiFi
// program's views. Integer screen pixels in (y grows downwards), double precision inside;
// pixel results are truncated toward zero unless a function says otherwise.
//
// Geometry that has no defined result (collinear points, a drag that fits no section
// rule, a degenerate fit) returns false/0 and leaves its outputs as they were, so that a
// tool can refuse the click; no NaN or division by zero reaches an output.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

// The straight distance of two points, in double precision.
double Distance(POINT a, POINT b);

// The points at distance d on both sides of the line's ends, on the perpendiculars through
// them: a1/a2 at (x1, y1), b1/b2 at (x2, y2). a1 and b1 lie on one side, a2 and b2 on the other.
void OffsetPerpendicular(int x1, int y1, int x2, int y2, POINT& a1, POINT& a2, POINT& b1, POINT& b2,
                         int d);

// Foot of the perpendicular from (px, py) onto the line through (x1, y1) and (x2, y2), in
// coordinates scaled by sx and sy (the drawing's zoom factors; 1.0 where there is none).
void PerpendicularFoot(int x1, int y1, int x2, int y2, int px, int py, double sx, double sy,
                       POINT& foot);

// The foot of the perpendicular from (px, py) onto the line through a and b, unrounded, so that
// every length measured to it is the point's own distance from the line. A line whose points
// share their x (equal points included) stands for the vertical through them, one whose points
// share their y for that horizontal. Computed in double: the points may lie anywhere in the
// range of LONG.
void ExactFoot(POINT a, POINT b, double px, double py, double& fx, double& fy);
// The same on the line through two points given unrounded (a line measured along an edge); two
// equal points stand for the vertical through them.
void ExactFoot(double x1, double y1, double x2, double y2, double px, double py, double& fx,
               double& fy);

// The distance of p from the line through a and b, to the exact foot (ExactFoot).
double DistanceToLine(POINT a, POINT b, POINT p);

// The search section of the automatic line detection between two clicked points, and its
// orientation code: 1 falling diagonal, 2 rising diagonal, 3 vertical band, 4 horizontal band.
// The box is not normalised (one rule yields top > bottom); the detection orders it. A drag
// that leans by 20 pixels or less is widened by 20 on either side; a longer slant in both
// directions gives the drag's own box. Returns false, outputs untouched, for p1 = p2.
bool LineSectionBox(POINT p1, POINT p2, RECT& box, int& orientation);

// A circle in double precision: its centre and radius as computed, never rounded, so that
// every length measured on it (a diameter, a radius, the distance of two centres) is the
// circle's own. Only a figure drawn rounds, at the end.
struct ExactCircle {
    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
};

// The circle through three points, where the perpendicular bisectors of p1p2 and p1p3 meet.
// orientation, where asked, is 1 when p1, p2, p3 run counter-clockwise on the screen
// ((x2 - x1)(y3 - y1) - (x3 - x1)(y2 - y1) < 0, y downwards), else 0. False, outputs
// untouched, for collinear or coincident points.
bool CircleThroughPoints(POINT p1, POINT p2, POINT p3, ExactCircle& circle,
                         int* orientation = nullptr);

// The pixel nearest to the circle's centre: the centre a record keeps as a point.
POINT CentrePixel(const ExactCircle& circle);

// Algebraic least-squares circle through count points. Returns 1 with the centre and radius,
// 0 (outputs untouched) for fewer than three points or points that define no circle.
int FitCircle(const POINT* points, int count, double& cx, double& cy, double& r);

// Angle in degrees, 0 to 180, between the line p1-p2 and the line p3-p4, measured at their
// intersection between the far ends of the two lines. Parallel lines give 0 or 180. A line of
// zero length, or an end that lies on the intersection, gives 0.0 (never NaN). The points need
// not lie on pixels: an angle between lines found off the pixels is measured as found.
double AngleBetweenLines(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4);

// Counter-clockwise angle on the screen, in degrees, from the ray vertex->(x1, y1) to the ray
// vertex->(x2, y2); greater than 0 and at most 360 (equal directions give 360).
double RayAngle(int x1, int y1, int vx, int vy, int x2, int y2);

// The angle in degrees that the arc from a to b about the circle's centre spans, for the
// orientation flag of CircleThroughPoints (1: a, middle, b run counter-clockwise on the screen).
double ArcAngle(POINT a, const ExactCircle& circle, POINT b, int orientation);

// Among the inner points (all but the first and the last), the one whose distance from the
// centre differs least from r (the first of equals), and that difference. Returns 0 and leaves
// the deviation alone when there is no inner point.
size_t NearestToCircle(const POINT* points, size_t count, double cx, double cy, double r,
                       double* deviation);
