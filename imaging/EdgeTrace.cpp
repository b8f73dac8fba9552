#include "imaging/EdgeTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Pixels read on each side of the place a row is expected to cross the edge: room for an edge
// blurred over a few pixels and leaning up to 45 degrees across the rows, and for a prediction
// a pixel off.
constexpr int kSpan = 7;
// Pixels beyond the span on each side whose mean is that side's level.
constexpr int kLevel = 3;
// A place further than this from the line traced so far is not on the same straight edge.
constexpr double kGate = 1.5;
// Rows in a row that show no place (a speck of dust, a scratch) the tracing passes before it
// takes the edge as ended.
constexpr int kMisses = 4;
// The least difference of the sides' levels, in gray levels, where the tracing starts; along
// the edge, also at least this share of the start's.
constexpr double kLeastContrast = 12.0;
constexpr double kContrastShare = 0.5;
// Places the line traced so far needs before it, rather than the segment, says where the next
// row crosses the edge.
constexpr int kFitted = 8;

// The picture read across the edge: u runs along it, v across it; for an edge nearer the
// horizontal u is x and v is y.
class Across {
public:
    Across(const GrayArea& g, bool steep) : m_g(g), m_steep(steep) {}
    int FirstU() const { return m_steep ? m_g.top : m_g.left; }
    int LastU() const { return m_steep ? m_g.bottom : m_g.right; }

    // Where row u crosses the edge, read around v; `contrast` is the level beyond the edge less
    // the level before it. The place counts the pixels of the span by their share of the level
    // before the edge: for a straight edge, however antialiased or blurred, the area before the
    // edge within the row, which ends exactly where the edge crosses the row's middle.
    std::optional<double> Place(int u, double v, double& contrast) const {
        const long centre = std::lround(v);
        const long firstV = m_steep ? m_g.left : m_g.top, lastV = m_steep ? m_g.right : m_g.bottom;
        if (centre - kSpan - kLevel < firstV || centre + kSpan + kLevel > lastV)
            return std::nullopt;
        const int c = static_cast<int>(centre);
        double before = 0.0, beyond = 0.0;
        for (int i = 1; i <= kLevel; ++i) {
            before += At(u, c - kSpan - i);
            beyond += At(u, c + kSpan + i);
        }
        before /= kLevel;
        beyond /= kLevel;
        contrast = beyond - before;
        if (std::fabs(contrast) < 1.0)
            return std::nullopt;
        double share = 0.0;
        for (int i = -kSpan; i <= kSpan; ++i)
            share += (beyond - At(u, c + i)) / contrast;
        return c - kSpan - 0.5 + share;
    }

private:
    int At(int u, int v) const {
        const int x = m_steep ? v : u, y = m_steep ? u : v;
        return m_g.bits[static_cast<size_t>(m_g.height - 1 - y) * m_g.stride + x];
    }
    const GrayArea& m_g;
    bool m_steep;
};

// The least-squares line v = a + b (u - u0) through the places added.
class LineFit {
public:
    explicit LineFit(double u0) : m_u0(u0) {}
    void Add(double u, double v) {
        u -= m_u0;
        ++m_n;
        m_su += u;
        m_sv += v;
        m_suu += u * u;
        m_suv += u * v;
    }
    int Count() const { return m_n; }
    bool Line(double& a, double& b) const {
        const double n = m_n, d = n * m_suu - m_su * m_su;
        if (m_n < 2 || !(d > 0.0))
            return false;
        b = (n * m_suv - m_su * m_sv) / d;
        a = (m_sv - b * m_su) / n;
        return std::isfinite(a) && std::isfinite(b);
    }

private:
    double m_u0;
    int m_n = 0;
    double m_su = 0.0, m_sv = 0.0, m_suu = 0.0, m_suv = 0.0;
};

struct Place {
    int u;
    double v;
};

} // namespace

bool TraceStraightEdge(const GrayArea& g, POINT a, POINT b, ExactLine& line) {
    if (!g.bits || g.right < g.left || g.bottom < g.top || (a.x == b.x && a.y == b.y))
        return false;
    const bool steep = std::labs(b.y - a.y) >= std::labs(b.x - a.x);
    const Across across(g, steep);
    const double ua = steep ? a.y : a.x, va = steep ? a.x : a.y;
    const double ub = steep ? b.y : b.x, vb = steep ? b.x : b.y;
    const double slope = (vb - va) / (ub - ua);
    const auto onSegment = [&](double u) { return va + slope * (u - ua); };
    const double u0 = (ua + ub) / 2.0;
    const int firstU = across.FirstU(), lastU = across.LastU();

    // The start: the row nearest the segment's middle that crosses the edge where the segment
    // says, with contrast enough to tell the sides apart.
    const int segmentFirst = std::max(static_cast<int>(std::min(ua, ub)), firstU);
    const int segmentLast = std::min(static_cast<int>(std::max(ua, ub)), lastU);
    const int middle = static_cast<int>(std::lround(u0));
    int start = 0;
    double sign = 0.0, least = 0.0;
    for (int k = 0; sign == 0.0 && k <= (segmentLast - segmentFirst) / 2 + 1; ++k) {
        for (const int u : {middle + k, middle - k}) {
            if (u < segmentFirst || u > segmentLast)
                continue;
            double contrast = 0.0;
            const std::optional<double> at = across.Place(u, onSegment(u), contrast);
            if (at && std::fabs(contrast) >= kLeastContrast &&
                std::fabs(*at - onSegment(u)) <= kGate) {
                start = u;
                sign = contrast > 0.0 ? 1.0 : -1.0;
                least = std::max(kLeastContrast, kContrastShare * std::fabs(contrast));
                break;
            }
        }
    }
    if (sign == 0.0)
        return false;

    // From the start to the area's end, then back from the start to its other end, each row
    // expected where the line through the places so far crosses it.
    LineFit fit(u0);
    std::vector<Place> places;
    const auto expected = [&](int u) {
        double fa = 0.0, fb = 0.0;
        if (fit.Count() >= kFitted && fit.Line(fa, fb))
            return fa + fb * (u - u0);
        return onSegment(u);
    };
    for (const int step : {1, -1}) {
        int misses = 0;
        for (int u = step > 0 ? start : start - 1; u >= firstU && u <= lastU; u += step) {
            const double want = expected(u);
            double contrast = 0.0;
            const std::optional<double> at = across.Place(u, want, contrast);
            if (at && contrast * sign >= least && std::fabs(*at - want) <= kGate) {
                fit.Add(u, *at);
                places.push_back({u, *at});
                misses = 0;
            } else if (++misses > kMisses) {
                break;
            }
        }
    }

    // The line through the places that lie on it: a speck the gate let through is left out.
    double fa = 0.0, fb = 0.0;
    if (!fit.Line(fa, fb))
        return false;
    LineFit kept(u0);
    int uMin = lastU, uMax = firstU;
    for (const Place& p : places) {
        if (std::fabs(p.v - (fa + fb * (p.u - u0))) > 1.0)
            continue;
        kept.Add(p.u, p.v);
        uMin = std::min(uMin, p.u);
        uMax = std::max(uMax, p.u);
    }
    if (kept.Count() < kFitted || !kept.Line(fa, fb))
        return false;
    const double uFrom = ub >= ua ? uMin : uMax, uTo = ub >= ua ? uMax : uMin;
    const double vFrom = fa + fb * (uFrom - u0), vTo = fa + fb * (uTo - u0);
    line = steep ? ExactLine{vFrom, uFrom, vTo, uTo} : ExactLine{uFrom, vFrom, uTo, vTo};
    return true;
}
