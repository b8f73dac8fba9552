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
// Pixels beyond the span on each side whose mean is that side's level; on a noisy picture more.
constexpr int kLevel = 3;
constexpr int kNoisyLevel = 8;
// A row is read this far either side of where it is expected, which is a pixel off at the most
// at the section's edge: within what a caller converts around the section.
static_assert(kSpan + kNoisyLevel + 1 <= kEdgeTraceReach);
// A place further than this from the line traced so far is not on the same straight edge: the
// least gate, where the picture is clean. A noisy picture's gate is kGateSpreads times the
// spread its noise gives a place.
constexpr double kGate = 1.5;
constexpr double kGateSpreads = 4.0;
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
// Rows on either side of the start whose level pixels measure the picture's noise.
constexpr int kNoiseRows = 8;
// Where the noise spreads a row's place by more than this (in pixels) with each row's own
// levels, the sides' levels are read kNoisyLevel pixels wide and averaged over kLevelRows rows
// on either side: along a straight edge the sides keep their levels, and the row's place is left
// with the noise of its own span.
constexpr double kQuietSpread = 0.2;
constexpr int kLevelRows = 4;
// A place further from the first fitted line than this many of the places' spread (and than a
// pixel) is a stray: the final line leaves it out.
constexpr double kStraySpreads = 3.0;
// On a noisy picture the places are read once more about the fitted line, over no more pixels
// than the edge's transition takes (the pixels beyond it add only noise): where the rows' mean
// profile across the line comes within this share of either level, and a pixel more.
constexpr double kTail = 0.1;

// A trace from a drag must have places in this share of the rows it could read along the drag.
constexpr double kCovered = 0.6;
// Where a drag is searched for an edge: the mean profile of kStepRows rows on either side of a
// row, a step being the difference of the means of kStepWidth pixels on either side of it; of
// the steps at least kClearShare of the strongest, kTries are traced, the nearest the drag first.
constexpr int kStepRows = 4;
constexpr int kStepWidth = 3;
constexpr double kClearShare = 0.7;
constexpr size_t kTries = 3;

// How a row is read: the span's pixels on either side of the place it is expected at, and the
// sides' levels over how many pixels beyond kSpan, averaged over how many rows on either side.
struct LevelReading {
    int span = kSpan;
    int width = kLevel;
    int rows = 0;
};

// The picture read across the edge: u runs along it, v across it; for an edge nearer the
// horizontal u is x and v is y.
class Across {
public:
    Across(const GrayArea& g, bool steep) : m_g(g), m_steep(steep) {}
    int FirstU() const { return m_steep ? m_g.top : m_g.left; }
    int LastU() const { return m_steep ? m_g.bottom : m_g.right; }

    // Whether row u can be read across from centre - kSpan - the level's width to centre +
    // kSpan + that width.
    bool Readable(int u, long centre, int width) const {
        const long firstV = m_steep ? m_g.left : m_g.top, lastV = m_steep ? m_g.right : m_g.bottom;
        return u >= FirstU() && u <= LastU() && centre - kSpan - width >= firstV &&
               centre + kSpan + width <= lastV;
    }

    // The sides' levels of row u around a readable centre, each the mean of `width` pixels
    // (at most kNoisyLevel), and the sum of the squares of their pixels' differences from them
    // (each level has width - 1 degrees of freedom).
    void Levels(int u, int centre, int width, double& before, double& beyond,
                double& squares) const {
        double b[kNoisyLevel], e[kNoisyLevel];
        width = std::clamp(width, 1, kNoisyLevel);
        before = beyond = 0.0;
        for (int i = 0; i < width; ++i) {
            b[i] = At(u, centre - kSpan - 1 - i);
            e[i] = At(u, centre + kSpan + 1 + i);
            before += b[i];
            beyond += e[i];
        }
        before /= width;
        beyond /= width;
        squares = 0.0;
        for (int i = 0; i < width; ++i)
            squares += (b[i] - before) * (b[i] - before) + (e[i] - beyond) * (e[i] - beyond);
    }

    // Where row u crosses the edge, read around v = expected(u), with the sides' levels read as
    // `levels` says (each row's around its own expected place); `contrast` is the level beyond
    // the edge less the level before it. The place counts the pixels of the span by their share
    // of the level before the edge: for a straight edge, however antialiased or blurred, the
    // area before the edge within the row, which ends exactly where the edge crosses the row's
    // middle.
    template <class Expected>
    std::optional<double> Place(int u, const Expected& expected, const LevelReading& levels,
                                double& contrast) const {
        double before = 0.0, beyond = 0.0;
        if (!SidesOf(u, expected, levels, before, beyond))
            return std::nullopt;
        contrast = beyond - before;
        if (std::fabs(contrast) < 1.0)
            return std::nullopt;
        const int c = static_cast<int>(std::lround(expected(u)));
        double share = 0.0;
        for (int i = -levels.span; i <= levels.span; ++i)
            share += (beyond - At(u, c + i)) / contrast;
        return c - levels.span - 0.5 + share;
    }

    // How far the edge's transition reaches either side of the line `at`, in whole pixels, from
    // the mean profile across it of the rows `us` read as `levels` says: where the profile,
    // at quarter pixels, comes within kTail of either level; kSpan at the most.
    template <class Line, class Rows>
    int Transition(const Rows& us, const Line& at, const LevelReading& levels) const {
        constexpr int kQuarters = 4 * (2 * kSpan + 2);
        double sum[kQuarters] = {}, count[kQuarters] = {};
        for (const int u : us) {
            double before = 0.0, beyond = 0.0;
            if (!SidesOf(u, at, levels, before, beyond) || std::fabs(beyond - before) < 1.0)
                continue;
            const double v = at(u);
            const long c = std::lround(v);
            for (int i = -kSpan; i <= kSpan; ++i) {
                const double d = double(c + i) - v; // from the line, -kSpan - 0.5 to kSpan + 0.5
                const int q = static_cast<int>(std::floor((d + kSpan + 1) * 4));
                if (q < 0 || q >= kQuarters)
                    continue;
                sum[q] += (beyond - At(u, static_cast<int>(c + i))) / (beyond - before);
                count[q] += 1.0;
            }
        }
        double reach = 0.0;
        for (int q = 0; q < kQuarters; ++q) {
            if (count[q] < 1.0)
                continue;
            const double d = (q + 0.5) / 4.0 - kSpan - 1, mean = sum[q] / count[q];
            if (d < 0.0 ? mean < 1.0 - kTail : mean > kTail)
                reach = std::max(reach, std::fabs(d));
        }
        return std::clamp(static_cast<int>(std::ceil(reach)) + 1, 2, kSpan);
    }

    // The standard deviation of the picture's noise in the level pixels of the rows around u,
    // each read around expected(r); -1 where too few rows can be read.
    template <class Expected> double Noise(int u, const Expected& expected) const {
        double squares = 0.0;
        int groups = 0;
        for (int r = u - kNoiseRows; r <= u + kNoiseRows; ++r) {
            const long c = std::lround(expected(r));
            if (!Readable(r, c, kLevel))
                continue;
            double b = 0.0, e = 0.0, s = 0.0;
            Levels(r, static_cast<int>(c), kLevel, b, e, s);
            squares += s;
            groups += 2;
        }
        return groups >= 2 * kNoiseRows ? std::sqrt(squares / (groups * (kLevel - 1))) : -1.0;
    }

    // The sides' levels of row u read around expected(u) as `levels` says: each the mean over
    // the rows u - levels.rows to u + levels.rows that can be read, each row's around its own
    // expected place. False where row u itself cannot be read.
    template <class Expected>
    bool SidesOf(int u, const Expected& expected, const LevelReading& levels, double& before,
                 double& beyond) const {
        const long centre = std::lround(expected(u));
        if (!Readable(u, centre, levels.width))
            return false;
        before = beyond = 0.0;
        int rows = 0;
        for (int r = u - levels.rows; r <= u + levels.rows; ++r) {
            const long c = r == u ? centre : std::lround(expected(r));
            if (!Readable(r, c, levels.width))
                continue;
            double b = 0.0, e = 0.0, squares = 0.0;
            Levels(r, static_cast<int>(c), levels.width, b, e, squares);
            before += b;
            beyond += e;
            ++rows;
        }
        before /= rows;
        beyond /= rows;
        return true;
    }

    // Whether row u can be read from v = from to v = to.
    bool Inside(int u, long from, long to) const {
        const long firstV = m_steep ? m_g.left : m_g.top, lastV = m_steep ? m_g.right : m_g.bottom;
        return u >= FirstU() && u <= LastU() && from >= firstV && to <= lastV;
    }
    int At(int u, int v) const {
        const int x = m_steep ? v : u, y = m_steep ? u : v;
        return m_g.bits[static_cast<size_t>(m_g.height - 1 - y) * m_g.stride + x];
    }

private:
    const GrayArea& m_g;
    bool m_steep;
};

// The spread the noise gives a row's place: the span's pixels' own noise, and that of the
// sides' levels read as `levels` says, each level weighing by the half span it stands for.
double PlaceSpread(double noise, double contrast, const LevelReading& levels) {
    const double span = 2 * levels.span + 1, half = levels.span + 0.5;
    const double levelPixels = double(levels.width) * (2 * levels.rows + 1);
    return noise / std::fabs(contrast) * std::sqrt(span + 2.0 * half * half / levelPixels);
}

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

// How a picture is read where its edge was found: the sides' levels over how many rows on
// either side, how far a place may lie from the line, and what contrast a row must show.
struct Reading {
    LevelReading levels;
    double gate = kGate;
    double least = kLeastContrast;
    double sign = 0.0;
};

// Where the trace begins and what it follows until it has places of its own: the line
// v = v0 + slope (u - u0) across the rows (u along the edge, v across it; steep: u is y), from
// row `first` to row `last`, the first row where the edge is sought being the nearest u0.
struct Guide {
    bool steep = false;
    double u0 = 0.0, v0 = 0.0, slope = 0.0;
    double first = 0.0, last = 0.0;
    // The line found runs from `first` to `last`, else the other way.
    bool forwards = true;
    // The guide is the operator's drag moved onto a place found near it, which says nothing of
    // how far the edge runs: the trace must instead cover most of the rows it could read along
    // the guide, with the contrast it started from.
    bool fromDrag = false;
};

bool Trace(const GrayArea& g, const RECT& section, const Guide& guide, ExactLine& line) {
    if (!g.bits || g.right < g.left || g.bottom < g.top || !(guide.last > guide.first) ||
        !std::isfinite(guide.slope) || !std::isfinite(guide.v0))
        return false;
    const bool steep = guide.steep, fromDrag = guide.fromDrag;
    const Across across(g, steep);
    const double u0 = guide.u0;
    const auto onSegment = [&](double u) { return guide.v0 + guide.slope * (u - u0); };
    // Rows are followed within the section, and a place counts within its width.
    const int firstU = std::max<int>(steep ? section.top : section.left, across.FirstU());
    const int lastU = std::min<int>(steep ? section.bottom : section.right, across.LastU());
    const double firstV = (steep ? section.left : section.top) - 0.5;
    const double lastV = (steep ? section.right : section.bottom) + 0.5;

    // The start: the row nearest the segment's middle that crosses the edge where the segment
    // says, with contrast enough to tell the sides apart. The noise there says how the rest is
    // read.
    const int segmentFirst = std::max(static_cast<int>(std::ceil(guide.first)), firstU);
    const int segmentLast = std::min(static_cast<int>(std::floor(guide.last)), lastU);
    const int middle = static_cast<int>(std::lround(u0));
    int start = 0;
    double startContrast = 0.0;
    Reading reading;
    for (int k = 0; reading.sign == 0.0 && k <= (segmentLast - segmentFirst) / 2 + 1; ++k) {
        for (const int u : {middle + k, middle - k}) {
            if (u < segmentFirst || u > segmentLast)
                continue;
            const double noise = across.Noise(u, onSegment);
            double contrast = 0.0;
            const std::optional<double> rowOwn = across.Place(u, onSegment, {}, contrast);
            if (noise < 0.0 || !rowOwn || std::fabs(contrast) < kLeastContrast)
                continue;
            Reading r;
            if (PlaceSpread(noise, contrast, {}) > kQuietSpread)
                r.levels = {kSpan, kNoisyLevel, kLevelRows};
            const std::optional<double> at = across.Place(u, onSegment, r.levels, contrast);
            if (!at || std::fabs(contrast) < kLeastContrast)
                continue;
            r.gate = std::max(kGate, kGateSpreads * PlaceSpread(noise, contrast, r.levels));
            if (std::fabs(*at - onSegment(u)) > r.gate)
                continue;
            r.sign = contrast > 0.0 ? 1.0 : -1.0;
            r.least = std::max(kLeastContrast, kContrastShare * std::fabs(contrast));
            reading = r;
            start = u;
            startContrast = std::fabs(contrast);
            break;
        }
    }
    if (reading.sign == 0.0)
        return false;

    // From the start to the section's end, then back from the start to its other end, each row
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
            const std::optional<double> at = across.Place(u, expected, reading.levels, contrast);
            if (at && contrast * reading.sign >= reading.least &&
                std::fabs(*at - want) <= reading.gate && *at >= firstV && *at <= lastV) {
                fit.Add(u, *at);
                places.push_back({u, *at});
                misses = 0;
            } else if (++misses > kMisses) {
                break;
            }
        }
    }

    // The line through the places that lie on it: a speck the gate let through is left out,
    // as far as the places' own spread says.
    double fa = 0.0, fb = 0.0;
    if (!fit.Line(fa, fb))
        return false;
    std::vector<double> off;
    off.reserve(places.size());
    for (const Place& p : places)
        off.push_back(std::fabs(p.v - (fa + fb * (p.u - u0))));
    std::nth_element(off.begin(), off.begin() + static_cast<long>(off.size() / 2), off.end());
    // The median distance of normally spread places is 0.6745 of their standard deviation.
    const double spread = off[off.size() / 2] / 0.6745;
    const double stray = std::max(1.0, kStraySpreads * spread);
    LineFit kept(u0);
    std::vector<int> keptRows;
    int uMin = lastU, uMax = firstU;
    for (const Place& p : places) {
        if (std::fabs(p.v - (fa + fb * (p.u - u0))) > stray)
            continue;
        kept.Add(p.u, p.v);
        keptRows.push_back(p.u);
        uMin = std::min(uMin, p.u);
        uMax = std::max(uMax, p.u);
    }
    // A line fitted through a few rows where the segment reached further says less than it.
    if (kept.Count() < kFitted || !kept.Line(fa, fb) ||
        (!fromDrag && uMax - uMin + kMisses < segmentLast - segmentFirst))
        return false;
    // From a drag, the places must cover most of the rows the drag passes that can be read about
    // the line, and the sides along the whole line must differ as where the trace began: a trace
    // that wandered over noise or texture, from one chance step to the next, shows neither.
    if (fromDrag) {
        const auto onLine = [&](int u) { return fa + fb * (u - u0); };
        int readable = 0, read = 0;
        double sum = 0.0;
        for (int u = segmentFirst; u <= segmentLast; ++u) {
            double contrast = 0.0;
            if (!across.Readable(u, std::lround(onLine(u)), reading.levels.width))
                continue;
            ++readable;
            if (u < uMin || u > uMax || !across.Place(u, onLine, reading.levels, contrast))
                continue;
            sum += contrast * reading.sign;
            ++read;
        }
        if (kept.Count() < kCovered * readable || read == 0 ||
            sum / read < std::max(kLeastContrast, kContrastShare * startContrast))
            return false;
    }
    // A noisy picture's rows read once more about that line, each over the edge's own
    // transition.
    if (reading.levels.rows > 0) {
        const auto onLine = [&](int u) { return fa + fb * (u - u0); };
        LevelReading narrow = reading.levels;
        narrow.span = across.Transition(keptRows, onLine, reading.levels);
        LineFit refined(u0);
        for (const int u : keptRows) {
            double contrast = 0.0;
            const std::optional<double> at = across.Place(u, onLine, narrow, contrast);
            if (at && contrast * reading.sign >= reading.least &&
                std::fabs(*at - onLine(u)) <= stray)
                refined.Add(u, *at);
        }
        double ra = 0.0, rb = 0.0;
        if (refined.Count() >= kFitted && refined.Line(ra, rb)) {
            fa = ra;
            fb = rb;
        }
    }
    const double uFrom = guide.forwards ? uMin : uMax, uTo = guide.forwards ? uMax : uMin;
    const double vFrom = fa + fb * (uFrom - u0), vTo = fa + fb * (uTo - u0);
    line = steep ? ExactLine{vFrom, uFrom, vTo, uTo} : ExactLine{uFrom, vFrom, uTo, vTo};
    return true;
}

} // namespace

bool TraceStraightEdge(const GrayArea& g, const RECT& section, POINT a, POINT b, ExactLine& line) {
    if (a.x == b.x && a.y == b.y)
        return false;
    Guide guide;
    guide.steep = std::labs(b.y - a.y) >= std::labs(b.x - a.x);
    const double ua = guide.steep ? a.y : a.x, va = guide.steep ? a.x : a.y;
    const double ub = guide.steep ? b.y : b.x, vb = guide.steep ? b.x : b.y;
    guide.slope = (vb - va) / (ub - ua);
    guide.u0 = (ua + ub) / 2.0;
    guide.v0 = (va + vb) / 2.0;
    guide.first = std::min(ua, ub);
    guide.last = std::max(ua, ub);
    guide.forwards = ub >= ua;
    return Trace(g, section, guide, line);
}

bool TraceEdgeAlong(const GrayArea& g, const RECT& section, ExactLine drag, double reach,
                    ExactLine& line) {
    const double dx = drag.x2 - drag.x1, dy = drag.y2 - drag.y1;
    if (!g.bits || g.right < g.left || g.bottom < g.top || !(std::hypot(dx, dy) >= 1.0) ||
        !(reach >= 0.0))
        return false;
    reach = std::min(reach, double(kEdgeTraceReach));
    Guide guide;
    guide.steep = std::fabs(dy) >= std::fabs(dx);
    guide.fromDrag = true;
    const Across across(g, guide.steep);
    const double ua = guide.steep ? drag.y1 : drag.x1, va = guide.steep ? drag.x1 : drag.y1;
    const double ub = guide.steep ? drag.y2 : drag.x2, vb = guide.steep ? drag.x2 : drag.y2;
    guide.slope = (vb - va) / (ub - ua);
    guide.first = std::min(ua, ub);
    guide.last = std::max(ua, ub);
    guide.forwards = ub >= ua;
    const auto onDrag = [&](double u) { return va + guide.slope * (u - ua); };
    const int first =
        std::max(static_cast<int>(std::ceil(guide.first)),
                 std::max<int>(guide.steep ? section.top : section.left, across.FirstU()));
    const int last =
        std::min(static_cast<int>(std::floor(guide.last)),
                 std::min<int>(guide.steep ? section.bottom : section.right, across.LastU()));
    if (last - first < kFitted)
        return false;

    // The places near the drag where the rows about its middle and its quarters step from one
    // level to another: in their mean profile along the drag (which the edge may lean from by
    // a pixel or so over those rows), where kStepWidth pixels on either side differ most.
    struct Candidate {
        int u;
        double v, step;
    };
    std::vector<Candidate> candidates;
    const int middle = (first + last) / 2, quarter = (last - first) / 4;
    const int far = static_cast<int>(std::ceil(reach)) + kStepWidth;
    std::vector<double> sum(static_cast<size_t>(2 * far + 1)), profile(sum.size());
    for (const int u : {middle, middle - quarter, middle + quarter}) {
        if (u != middle && quarter <= kStepRows)
            continue;
        std::fill(sum.begin(), sum.end(), 0.0);
        int rows = 0;
        const long c = std::lround(onDrag(u));
        for (int r = std::max(u - kStepRows, first); r <= std::min(u + kStepRows, last); ++r) {
            // Each row is read about where the drag crosses it, and counted at its offset from
            // the middle row's crossing, as the drag leans.
            const long rc = std::lround(onDrag(r));
            if (!across.Inside(r, rc - far, rc + far))
                continue;
            for (int d = -far; d <= far; ++d)
                sum[static_cast<size_t>(d + far)] += across.At(r, static_cast<int>(rc + d));
            ++rows;
        }
        if (rows <= kStepRows)
            continue;
        for (size_t i = 0; i < sum.size(); ++i)
            profile[i] = sum[i] / rows;
        // step[d]: between offsets d and d + 1.
        std::vector<double> step(sum.size(), 0.0);
        for (int d = -far + kStepWidth - 1; d + kStepWidth <= far; ++d) {
            double before = 0.0, beyond = 0.0;
            for (int i = 0; i < kStepWidth; ++i) {
                before += profile[static_cast<size_t>(d - i + far)];
                beyond += profile[static_cast<size_t>(d + 1 + i + far)];
            }
            step[static_cast<size_t>(d + far)] = (beyond - before) / kStepWidth;
        }
        const double at = onDrag(u) - double(c);
        for (int d = -far + kStepWidth; d + kStepWidth < far; ++d) {
            const double s = std::fabs(step[static_cast<size_t>(d + far)]);
            if (std::fabs(d + 0.5 - at) <= reach && s >= kLeastContrast &&
                s >= std::fabs(step[static_cast<size_t>(d - 1 + far)]) &&
                s > std::fabs(step[static_cast<size_t>(d + 1 + far)]))
                candidates.push_back({u, double(c) + d + 0.5, s});
        }
    }
    if (candidates.empty())
        return false;
    // The clearest steps, the nearest the drag first: on a grating every edge steps alike, and
    // the operator dragged along one of them.
    double best = 0.0;
    for (const Candidate& k : candidates)
        best = std::max(best, k.step);
    std::erase_if(candidates, [&](const Candidate& k) { return k.step < kClearShare * best; });
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& i, const Candidate& j) {
                         return std::fabs(i.v - onDrag(i.u)) < std::fabs(j.v - onDrag(j.u));
                     });
    for (size_t i = 0; i < candidates.size() && i < kTries; ++i) {
        guide.u0 = candidates[i].u;
        guide.v0 = candidates[i].v;
        if (Trace(g, section, guide, line))
            return true;
    }
    return false;
}
