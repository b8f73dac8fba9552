// Tracing a straight edge across its gray values, on pictures built to a known line: an
// antialiased half-plane of any direction, a grating of bars, plain noise. Coordinates count y
// from the top of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/EdgeTrace.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadians = kPi / 180.0;

// An 8-bit gray picture, stored bottom-up as the tracing reads it.
struct Gray {
    Gray(int width, int height) : w(width), h(height), stride((width + 3) & ~3) {
        bytes.assign(static_cast<size_t>(stride) * h, 0);
    }
    void Set(int x, int y, double level) {
        bytes[static_cast<size_t>(h - 1 - y) * stride + x] =
            static_cast<BYTE>(std::clamp(std::lround(level), 0L, 255L));
    }
    GrayArea Area() const { return {bytes.data(), stride, h, 0, 0, w - 1, h - 1}; }
    int w, h, stride;
    std::vector<BYTE> bytes;
};

// A straight line through (x, y) at `degrees` from the horizontal (positive: rising to the right
// on the screen, i.e. y falls as x grows); d is the signed distance from it, positive below.
struct EdgeLine {
    double x, y, degrees;
    double Nx() const { return std::sin(degrees * kRadians); }
    double Ny() const { return std::cos(degrees * kRadians); }
    double Distance(double px, double py) const { return Nx() * (px - x) + Ny() * (py - y); }
    // Where the line crosses the height py (it is not level) or the column px.
    double XAt(double py) const { return x - Ny() * (py - y) / Nx(); }
    double YAt(double px) const { return y - Nx() * (px - x) / Ny(); }
};

// The share of pixel (px, py) whose distance from the line is less than t, integrated over 32
// slices across the direction the line runs more along.
double ShareBelow(const EdgeLine& e, int px, int py, double t) {
    const double nx = e.Nx(), ny = e.Ny(), d = e.Distance(px, py) - t;
    if (d >= 0.75)
        return 0.0;
    if (d <= -0.75)
        return 1.0;
    constexpr int kSlices = 32;
    double share = 0.0;
    const bool slicesAreRows = std::fabs(nx) >= std::fabs(ny);
    for (int i = 0; i < kSlices; ++i) {
        const double s = -0.5 + (i + 0.5) / kSlices; // the slice across the pixel
        // Along the slice, the distance falls linearly from its value at -0.5 to that at 0.5.
        const double a = slicesAreRows ? nx : ny, b = slicesAreRows ? ny : nx;
        const double at = d + b * s; // the distance at the slice's middle
        // Length of r in [-0.5, 0.5] with at + a r < 0.
        const double cross = -at / a;
        share += a > 0.0 ? std::clamp(cross + 0.5, 0.0, 1.0) : std::clamp(0.5 - cross, 0.0, 1.0);
    }
    return share / kSlices;
}

// Gaussian noise of one seed: the same picture every run.
class Noise {
public:
    explicit Noise(uint64_t seed) : m_state(seed) {}
    double Next(double sigma) {
        const double u1 = (double(Bits() >> 11) + 0.5) / 9007199254740992.0;
        const double u2 = double(Bits() >> 11) / 9007199254740992.0;
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }

private:
    uint64_t Bits() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t m_state;
};

// A half-plane: `near` above the line (d < 0), `far` below it, each pixel as much of either as
// its area covers, with Gaussian noise of sigma on top.
Gray HalfPlane(int w, int h, const EdgeLine& e, double near, double far, double sigma = 0.0,
               uint64_t seed = 1) {
    Gray g(w, h);
    Noise noise(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double share = ShareBelow(e, x, y, 0.0);
            g.Set(x, y, far + (near - far) * share + (sigma > 0.0 ? noise.Next(sigma) : 0.0));
        }
    return g;
}

// A grating: bars `bar` pixels wide every `pitch` pixels across the line e (the bars from
// distance k pitch to k pitch + bar from it), `light` on a `dark` ground; antialiased, or sharp
// (each pixel as its middle lies).
Gray Grating(int w, int h, const EdgeLine& e, double bar, double pitch, bool sharp) {
    constexpr double kDark = 40.0, kLight = 220.0;
    Gray g(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = e.Distance(x, y);
            double share = 0.0;
            if (sharp) {
                share = d - std::floor(d / pitch) * pitch < bar ? 1.0 : 0.0;
            } else {
                for (long k = std::lround(std::floor(d / pitch)) - 1;
                     k <= std::lround(std::floor(d / pitch)) + 1; ++k)
                    share += ShareBelow(e, x, y, k * pitch + bar) - ShareBelow(e, x, y, k * pitch);
            }
            g.Set(x, y, kDark + (kLight - kDark) * share);
        }
    return g;
}

// A flat texture: noise smoothed (two passes of a box of `box` pixels each way) into blotches,
// scaled to a standard deviation of `sigma` about gray 128.
Gray Texture(int w, int h, int box, double sigma, uint64_t seed) {
    Noise noise(seed);
    std::vector<double> v(static_cast<size_t>(w) * h), t(v.size());
    for (double& x : v)
        x = noise.Next(1.0);
    const int r = box / 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double sum = 0.0;
                for (int i = -r; i <= r; ++i)
                    sum += v[static_cast<size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
                t[static_cast<size_t>(y) * w + x] = sum;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double sum = 0.0;
                for (int i = -r; i <= r; ++i)
                    sum += t[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
                v[static_cast<size_t>(y) * w + x] = sum;
            }
    }
    double mean = 0.0, squares = 0.0;
    for (const double x : v)
        mean += x;
    mean /= double(v.size());
    for (const double x : v)
        squares += (x - mean) * (x - mean);
    const double scale = sigma / std::sqrt(squares / double(v.size()));
    Gray g(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.Set(x, y, 128.0 + scale * (v[static_cast<size_t>(y) * w + x] - mean));
    return g;
}

// The lean of a traced line from the horizontal in degrees, as EdgeLine counts it, and its
// distance from the edge's line at a point of it.
double Degrees(const ExactLine& l) {
    double a = std::atan2(-(l.y2 - l.y1), l.x2 - l.x1) / kRadians;
    while (a > 90.0)
        a -= 180.0;
    while (a <= -90.0)
        a += 180.0;
    return a;
}
double AngleOff(const ExactLine& l, double degrees) {
    double d = std::fmod(Degrees(l) - degrees, 180.0);
    if (d > 90.0)
        d -= 180.0;
    else if (d < -90.0)
        d += 180.0;
    return std::fabs(d);
}
double Off(const ExactLine& l, const EdgeLine& e, double px, double py) {
    // The traced line's point nearest (px, py), and its distance from the edge's line.
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1, len2 = dx * dx + dy * dy;
    const double t = ((px - l.x1) * dx + (py - l.y1) * dy) / len2;
    return std::fabs(e.Distance(l.x1 + t * dx, l.y1 + t * dy));
}

// The pixel nearest (x, y), as a segment's end.
POINT Nearest(double x, double y) {
    return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

RECT Box(const ExactLine& drag, int widen, const Gray& g) {
    const auto at = [](double v) { return static_cast<LONG>(std::lround(v)); };
    return RECT{std::max<LONG>(0, at(std::min(drag.x1, drag.x2)) - widen),
                std::max<LONG>(0, at(std::min(drag.y1, drag.y2)) - widen),
                std::min<LONG>(g.w - 1, at(std::max(drag.x1, drag.x2)) + widen),
                std::min<LONG>(g.h - 1, at(std::max(drag.y1, drag.y2)) + widen)};
}

// A drag of `length` along the edge e, its middle `across` pixels beside the edge's point (x, y)
// and leaning `turn` degrees from it.
ExactLine DragBeside(const EdgeLine& e, double across, double turn, double length) {
    const double mx = e.x + across * e.Nx(), my = e.y + across * e.Ny();
    const double dir = (e.degrees + turn) * kRadians;
    const double hx = std::cos(dir) * length / 2, hy = -std::sin(dir) * length / 2;
    return {mx - hx, my - hy, mx + hx, my + hy};
}

} // namespace

// From the operator's drag, which lies a few pixels beside the edge and leans a few degrees from
// it, the edge itself is found and traced: upright, level and slanting edges, clean and faint
// under noise, each drag ending a few pixels off the edge.
TEST(EdgeTrace, AlongADragFindsTheEdgeBesideIt) {
    struct Row {
        int w, h;
        double degrees;      // the edge, from the horizontal
        double across, turn; // the drag's middle beside the edge (pixels), its lean from it
        double reach;
        double near, far, sigma; // the levels and the noise
        double length;           // the drag's
        double lean, off;        // tolerances: degrees, pixels
    };
    const Row rows[] = {
        {320, 240, 88.0, 2.0, 0.0, 3.0, 40, 220, 0, 180, 0.1, 0.1},
        {320, 240, 91.0, -3.5, 2.0, 5.0, 220, 40, 0, 180, 0.1, 0.1},
        {640, 480, 3.0, 6.0, -2.5, 9.0, 40, 220, 0, 300, 0.1, 0.1},
        {640, 480, 30.0, -5.0, 3.0, 7.0, 60, 200, 0, 300, 0.1, 0.1},
        {1600, 1200, 89.5, 8.0, 1.0, 9.0, 40, 220, 0, 800, 0.1, 0.1},
        {1600, 1200, 45.0, -8.5, -1.0, 9.0, 220, 40, 0, 800, 0.1, 0.1},
        {1600, 1200, 85.0, 4.0, 2.0, 9.0, 100, 140, 8, 600, 0.2, 0.3},
        {640, 480, 2.0, -3.0, 1.5, 5.0, 140, 100, 8, 300, 0.2, 0.3},
        {320, 240, 80.0, 3.0, -1.0, 3.5, 100, 140, 8, 160, 0.2, 0.3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << ", " << row.degrees
                                        << " degrees, drag " << row.across << " px beside, "
                                        << row.turn << " degrees off, noise " << row.sigma);
        const EdgeLine e{row.w * 0.45, row.h * 0.55, row.degrees};
        const Gray g = HalfPlane(row.w, row.h, e, row.near, row.far, row.sigma, 7);
        const ExactLine drag = DragBeside(e, row.across, row.turn, row.length);
        ExactLine line{1, 2, 3, 4};
        ASSERT_TRUE(TraceEdgeAlong(g.Area(), Box(drag, 10, g), drag, row.reach, line));
        EXPECT_LT(AngleOff(line, row.degrees), row.lean);
        EXPECT_LT(Off(line, e, line.x1, line.y1), row.off);
        EXPECT_LT(Off(line, e, line.x2, line.y2), row.off);
        // Along the drag, the most of its length, and the same way.
        EXPECT_GT(std::hypot(line.x2 - line.x1, line.y2 - line.y1), 0.6 * row.length);
        EXPECT_GT((line.x2 - line.x1) * (drag.x2 - drag.x1) +
                      (line.y2 - line.y1) * (drag.y2 - drag.y1),
                  0.0);
    }
}

// Where no edge runs along the drag, none is made up: plain noise about one level, and a flat
// texture (noise smoothed into blotches of a few pixels, whose chance steps run nowhere).
TEST(EdgeTrace, AlongADragOverNoiseOrTextureFindsNone) {
    struct Row {
        int w, h;
        double sigma;
        int box; // 0: plain noise; else the texture's blotches
    };
    const Row rows[] = {
        {320, 240, 8, 0},  {320, 240, 20, 0}, {1600, 1200, 8, 0}, {1600, 1200, 20, 0},
        {320, 240, 25, 3}, {640, 480, 25, 5}, {640, 480, 40, 7},
    };
    for (const Row& row : rows)
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            const int w = row.w, h = row.h;
            SCOPED_TRACE(testing::Message() << w << "x" << h << ", sigma " << row.sigma << ", box "
                                            << row.box << ", seed " << seed);
            const Gray g = row.box == 0
                               ? HalfPlane(w, h, {-1e3, -1e3, 10.0}, 128, 128, row.sigma, seed)
                               : Texture(w, h, row.box, row.sigma, seed);
            for (const ExactLine drag : {ExactLine{w * 0.5, h * 0.1, w * 0.52, h * 0.9},
                                         ExactLine{w * 0.1, h * 0.4, w * 0.9, h * 0.45},
                                         ExactLine{w * 0.3, h * 0.3, w * 0.35, h * 0.4},
                                         ExactLine{w * 0.2, h * 0.2, w * 0.6, h * 0.7}}) {
                ExactLine line;
                EXPECT_FALSE(TraceEdgeAlong(g.Area(), Box(drag, 10, g), drag, 9.0, line))
                    << "drag from " << drag.x1 << "," << drag.y1;
            }
        }
}

// An edge leaving the picture through its top or left border, or running along the top or a
// side a few pixels from it: traced from a segment along it (whole pixels, as a search of the
// outline finds one, reaching to within 2 pixels of the border) and from a drag from where it
// leaves. Rows that lie too near the border to read across the edge do not count against the
// trace, and the rows that do are read with what room there is beside the edge.
TEST(EdgeTrace, AnEdgeNearTheBorderIsReadWithTheRoomThereIs) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{320, 240}, {640, 480}, {1280, 960}, {1600, 1200}};
    struct Row {
        double degrees; // from the horizontal
        // Where the edge lies: leaving through the top border at x = w * at (leaving = 't'), or
        // through the left border at y = h * at ('l'); or running from `at` pixels under the top
        // border ('T') or from the left ('L') or right ('R') border where the drag starts, not
        // nearer it than 3 pixels along the drag.
        char leaving;
        double at;
    };
    const Row rows[] = {
        {3, 't', 0.5},    {-3, 't', 0.5},   {10, 't', 0.4},  {-25, 't', 0.6},  {40, 't', 0.5},
        {-40, 't', 0.3},  {3, 'l', 0.5},    {-10, 'l', 0.3}, {25, 'l', 0.7},   {-40, 'l', 0.5},
        {-0.5, 'T', 3.2}, {-0.5, 'T', 5.6}, {0.5, 'T', 8},   {90.4, 'L', 3.3}, {89.6, 'L', 7.8},
        {89.6, 'R', 3},   {90.4, 'R', 7.5},
    };
    for (const Size& size : sizes)
        for (const Row& row : rows) {
            const int w = size.w, h = size.h;
            SCOPED_TRACE(testing::Message() << w << "x" << h << ", " << row.degrees << " degrees, "
                                            << row.leaving << " " << row.at);
            EdgeLine e{0.0, 0.0, row.degrees};
            // The segment's and the drag's ends: from where the edge leaves, along it.
            double x1 = 0.0, y1 = 0.0;
            switch (row.leaving) {
            case 't':
                e = {w * row.at, -0.5, row.degrees}, x1 = e.XAt(1.5), y1 = 1.5;
                break;
            case 'l':
                e = {-0.5, h * row.at, row.degrees}, x1 = 1.5, y1 = e.YAt(1.5);
                break;
            case 'T':
                e = {w * 0.2, row.at, row.degrees}, x1 = e.x, y1 = e.y;
                break;
            case 'L':
                e = {row.at, h * 0.2, row.degrees}, x1 = e.x, y1 = e.y;
                break;
            case 'R':
                e = {w - 1 - row.at, h * 0.2, row.degrees}, x1 = e.x, y1 = e.y;
                break;
            }
            const double length = w / 4.0, dir = row.degrees * kRadians;
            // Along the edge into the picture: downwards from the top, rightwards from the left.
            double dx = std::cos(dir), dy = -std::sin(dir);
            if ((row.leaving == 't' && dy < 0.0) ||
                (row.leaving != 't' && std::fabs(dx) > 0.5 && dx < 0.0) ||
                (std::fabs(dx) <= 0.5 && dy < 0.0)) {
                dx = -dx;
                dy = -dy;
            }
            const ExactLine along{x1, y1, x1 + length * dx, y1 + length * dy};
            const Gray g = HalfPlane(w, h, e, 40, 220);
            const RECT section = Box(along, 8, g);
            const POINT a = Nearest(along.x1, along.y1), b = Nearest(along.x2, along.y2);
            ExactLine traced, dragged;
            ASSERT_TRUE(TraceStraightEdge(g.Area(), section, a, b, traced));
            ASSERT_TRUE(TraceEdgeAlong(g.Area(), section, along, 3.0, dragged));
            for (const ExactLine& line : {traced, dragged}) {
                EXPECT_LT(AngleOff(line, row.degrees), 0.1);
                EXPECT_LT(Off(line, e, line.x1, line.y1), 0.1);
                EXPECT_LT(Off(line, e, line.x2, line.y2), 0.1);
                EXPECT_GT(std::hypot(line.x2 - line.x1, line.y2 - line.y1), 0.8 * length);
            }
        }
}

// Edges closer together than a row reads: each edge of a grating of bars and gaps 6 pixels wide
// or more is read within its own bar and gap, and traced from a segment on it and from a drag
// beside it.
TEST(EdgeTrace, AGratingsEdgesAreEachReadOnTheirOwn) {
    struct Row {
        double bar, pitch, degrees;
        bool sharp;
    };
    const Row rows[] = {
        {6, 12, 90, false},     {6, 12, 80, false},   {8, 16, 90, true},    {8, 16, 80, false},
        {10, 20, 90, false},    {10, 20, 80, true},   {6, 12.7, 90, false}, {6.5, 13, 80, false},
        {7.3, 14.1, 90, false}, {8, 14.4, 80, false}, {6, 12, 10, false},   {10, 20, -80, true},
    };
    constexpr int kW = 320, kH = 240;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "bars " << row.bar << " every " << row.pitch << ", " << row.degrees
                     << " degrees" << (row.sharp ? ", sharp" : ""));
        // A sharp upright edge lies on the pixels' boundary: that is all its pixels say.
        const EdgeLine e{kW * 0.5 + (row.sharp ? 0.5 : 0.23), kH * 0.5 + 0.37, row.degrees};
        const Gray g = Grating(kW, kH, e, row.bar, row.pitch, row.sharp);
        // Edges a few bars either side of the middle, a bar's rising and falling one.
        for (const double at :
             {-2 * row.pitch, -row.pitch + row.bar, 0.0, row.bar, 3 * row.pitch}) {
            SCOPED_TRACE(at);
            const EdgeLine edge{e.x + at * e.Nx(), e.y + at * e.Ny(), e.degrees};
            const ExactLine along = DragBeside(edge, 0.0, 0.0, 160.0);
            const RECT section = Box(along, 8, g);
            const POINT a = Nearest(along.x1, along.y1), b = Nearest(along.x2, along.y2);
            const ExactLine drag = DragBeside(edge, 1.5, 1.0, 160.0);
            ExactLine traced, dragged;
            ASSERT_TRUE(TraceStraightEdge(g.Area(), section, a, b, traced));
            ASSERT_TRUE(TraceEdgeAlong(g.Area(), section, drag, 3.0, dragged));
            for (const ExactLine& line : {traced, dragged}) {
                EXPECT_LT(AngleOff(line, row.degrees), 0.1);
                EXPECT_LT(Off(line, edge, line.x1, line.y1), 0.1);
                EXPECT_LT(Off(line, edge, line.x2, line.y2), 0.1);
            }
        }
    }
}
