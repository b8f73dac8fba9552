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

// A trace from a drag must have places in this share of the rows it could read along the drag;
// every trace's places must spread about its line by no more than this (in pixels): a faint
// edge under noise reads within about a pixel, a blotchy texture's chance steps wander further.
constexpr double kCovered = 0.8;
constexpr double kStraightSpread = 1.5;
// The rows whose sides' difference is averaged into one block, and how many standard errors the
// blocks' mean must stand from nothing: rows a texture's blotch spans differ alike, blocks
// further apart hardly so. A thin line or a faint step that no trace follows must stand so too,
// and in kSameWay of its blocks.
constexpr int kBlock = 4;
constexpr size_t kLeastBlocks = 3;
constexpr double kSteadyErrors = 5.0;
constexpr double kSameWay = 0.75;
// Where a drag is searched for an edge: the mean profile of kStepRows rows on either side of a
// row, a step being the difference of the means of kStepWidth pixels on either side of it; of
// the steps at least kClearShare of the strongest, kTries are traced, the nearest the drag first.
constexpr int kStepRows = 4;
constexpr int kStepWidth = 3;
constexpr double kClearShare = 0.7;
constexpr size_t kTries = 3;

// Where the picture's border (or the end of what is read) or a neighbouring edge leaves a side
// less room than the reading wants, the level is read narrower and then the span, down to
// kLeastSpan pixels and a level of one: the place counts the span's pixels by their share of the
// levels, so the span need not be the same on either side, only cover the edge's transition.
constexpr int kLeastSpan = 1;
// A grating's next edge is taken from the mean profile across the edge of the rows about the
// start: where, beyond this edge's own transition, it turns back towards the other level by
// kTurnShare of the contrast (or kTurnSpreads of the profile's noise), and back from there to
// where it first turns by more than kFirstTurn gray levels (or kFirstSpreads of that noise).
constexpr double kTurnShare = 0.3;
constexpr double kTurnSpreads = 4.0;
constexpr double kFirstTurn = 2.0;
constexpr double kFirstSpreads = 3.0;
// No neighbouring edge: room without bound.
constexpr double kOpen = 1e9;
// How far a row's expected place may lie from the edge, which a reading kept clear of the
// neighbouring edges allows for.
constexpr double kDrift = 0.5;

// How a row is read: on either side of the pixel where it is expected to cross the edge (0:
// before the edge, 1: beyond it), the span's pixels and the level's beyond them, averaged over
// `rows` rows on either side; and how far from the edge's place a side shows this edge alone
// (up to the near boundary of the first pixel a neighbouring edge reaches into).
struct LevelReading {
    int span[2] = {kSpan, kSpan};
    int width[2] = {kLevel, kLevel};
    int rows = 0;
    double clear[2] = {kOpen, kOpen};

    LevelReading Levels(int level, int levelRows) const {
        LevelReading r = *this;
        r.width[0] = r.width[1] = level;
        r.rows = levelRows;
        return r;
    }
    int Span() const { return span[0] + span[1] + 1; }
};

// The most of a side's `span` and level `width` that `room` pixels hold; false where they
// cannot hold kLeastSpan and a level pixel.
bool Shrink(long room, int& span, int& width) {
    if (room >= span + width)
        return true;
    if (room >= span + 1) {
        width = static_cast<int>(room) - span;
        return true;
    }
    if (room < kLeastSpan + 1)
        return false;
    width = std::max(1, static_cast<int>(room) / 3);
    span = static_cast<int>(room) - width;
    return true;
}

// The picture read across the edge: u runs along it, v across it; for an edge nearer the
// horizontal u is x and v is y.
class Across {
public:
    Across(const GrayArea& g, bool steep) : m_g(g), m_steep(steep) {}
    int FirstU() const { return m_steep ? m_g.top : m_g.left; }
    int LastU() const { return m_steep ? m_g.bottom : m_g.right; }
    long FirstV() const { return m_steep ? m_g.left : m_g.top; }
    long LastV() const { return m_steep ? m_g.right : m_g.bottom; }

    // How row u is read about the place v it is expected to cross the edge at, `wanted` shrunk
    // to the room there; nothing where it leaves too little.
    std::optional<LevelReading> Fit(int u, double v, const LevelReading& wanted) const {
        if (u < FirstU() || u > LastU() || !std::isfinite(v))
            return std::nullopt;
        const long c = std::lround(v);
        // A side's pixels up to the picture's border, and those whose far boundary lies no
        // further from the edge (at v) than the side is clear.
        const auto clearOf = [](double clear) {
            return static_cast<long>(std::floor(std::min(kOpen, clear - 0.5)));
        };
        // A row's expected place may lie off the edge by a part of a pixel (a sharp edge's
        // staircase, a row before the fit has caught up), and its reading moves with it.
        const double f = v - double(c);
        const long room[2] = {std::min(c - FirstV(), clearOf(wanted.clear[0] - f - kDrift)),
                              std::min(LastV() - c, clearOf(wanted.clear[1] + f - kDrift))};
        LevelReading r = wanted;
        for (int side = 0; side < 2; ++side)
            if (!Shrink(room[side], r.span[side], r.width[side]))
                return std::nullopt;
        return r;
    }

    // The sides' levels of row u about pixel c read as `r` says, each the mean of its level's
    // pixels.
    void Levels(int u, int c, const LevelReading& r, double& before, double& beyond) const {
        before = beyond = 0.0;
        for (int i = 0; i < r.width[0]; ++i)
            before += At(u, c - r.span[0] - 1 - i);
        for (int i = 0; i < r.width[1]; ++i)
            beyond += At(u, c + r.span[1] + 1 + i);
        before /= r.width[0];
        beyond /= r.width[1];
    }

    // Where row u crosses the edge, read around v = expected(u), with the sides' levels read as
    // `wanted` says in the room each row has (each row's around its own expected place);
    // `contrast` is the level beyond the edge less the level before it. The place counts the
    // pixels of the span by their share of the level before the edge: for a straight edge,
    // however antialiased or blurred, the area before the edge within the row, which ends
    // exactly where the edge crosses the row's middle.
    template <class Expected>
    std::optional<double> Place(int u, const Expected& expected, const LevelReading& wanted,
                                double& contrast) const {
        const double v = expected(u);
        const std::optional<LevelReading> r = Fit(u, v, wanted);
        double before = 0.0, beyond = 0.0;
        if (!r || !SidesOf(u, expected, wanted, before, beyond))
            return std::nullopt;
        contrast = beyond - before;
        if (std::fabs(contrast) < 1.0)
            return std::nullopt;
        const int c = static_cast<int>(std::lround(v));
        double share = 0.0;
        for (int i = -r->span[0]; i <= r->span[1]; ++i)
            share += (beyond - At(u, c + i)) / contrast;
        return c - r->span[0] - 0.5 + share;
    }

    // How far the edge's transition reaches either side of the line `at`, in whole pixels, from
    // the mean profile across it of the rows `us` read as `wanted` says: where the profile, at
    // quarter pixels, comes within kTail of either level; each side's span at the most.
    template <class Line, class Rows>
    LevelReading Transition(const Rows& us, const Line& at, const LevelReading& wanted) const {
        constexpr int kQuarters = 4 * (2 * kSpan + 2);
        double sum[kQuarters] = {}, count[kQuarters] = {};
        for (const int u : us) {
            const double v = at(u);
            const std::optional<LevelReading> r = Fit(u, v, wanted);
            double before = 0.0, beyond = 0.0;
            if (!r || !SidesOf(u, at, wanted, before, beyond) || std::fabs(beyond - before) < 1.0)
                continue;
            const long c = std::lround(v);
            for (int i = -r->span[0]; i <= r->span[1]; ++i) {
                const double d = double(c + i) - v; // from the line, -kSpan - 0.5 to kSpan + 0.5
                const int q = static_cast<int>(std::floor((d + kSpan + 1) * 4));
                if (q < 0 || q >= kQuarters)
                    continue;
                sum[q] += (beyond - At(u, static_cast<int>(c + i))) / (beyond - before);
                count[q] += 1.0;
            }
        }
        double reach[2] = {0.0, 0.0};
        for (int q = 0; q < kQuarters; ++q) {
            if (count[q] < 1.0)
                continue;
            const double d = (q + 0.5) / 4.0 - kSpan - 1, mean = sum[q] / count[q];
            if (d < 0.0 ? mean < 1.0 - kTail : mean > kTail)
                reach[d < 0.0 ? 0 : 1] = std::max(reach[d < 0.0 ? 0 : 1], std::fabs(d));
        }
        LevelReading narrow = wanted;
        for (int side = 0; side < 2; ++side)
            narrow.span[side] =
                std::clamp(static_cast<int>(std::ceil(reach[side])) + 1,
                           std::min(kLeastSpan, wanted.span[side]), wanted.span[side]);
        return narrow;
    }

    // The standard deviation of the picture's noise in the level pixels of the rows around u,
    // each read around expected(r) as `wanted` says with kLevel pixels a side: each side's pixels
    // about their mean over the rows, the sides' levels being even along a straight edge; -1
    // where too few can be read.
    template <class Expected>
    double Noise(int u, const Expected& expected, const LevelReading& wanted) const {
        double sum[2] = {}, squares[2] = {};
        int count[2] = {};
        const LevelReading levels = wanted.Levels(kLevel, 0);
        for (int r = u - kNoiseRows; r <= u + kNoiseRows; ++r) {
            const double v = expected(r);
            const std::optional<LevelReading> fit = Fit(r, v, levels);
            if (!fit)
                continue;
            const long c = std::lround(v);
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < fit->width[side]; ++i) {
                    const double p = side == 0 ? At(r, static_cast<int>(c - fit->span[0] - 1 - i))
                                               : At(r, static_cast<int>(c + fit->span[1] + 1 + i));
                    sum[side] += p;
                    squares[side] += p * p;
                    ++count[side];
                }
        }
        if (count[0] + count[1] < 2 * kNoiseRows || count[0] < 2 || count[1] < 2)
            return -1.0;
        double s = 0.0;
        for (int side = 0; side < 2; ++side)
            s += std::max(0.0, squares[side] - sum[side] * sum[side] / count[side]);
        return std::sqrt(s / (count[0] + count[1] - 2));
    }

    // How far from the edge each side shows it alone (kOpen where nothing else lies within what
    // a row reads): from the mean profile across the edge of the rows about u, each row about
    // its own expected place, the near boundary of the first pixel where the profile, beyond
    // the edge's own transition, turns back towards the other level. A grating's bars and gaps
    // are then read each within itself.
    template <class Expected>
    void Clearance(int u, const Expected& expected, double clear[2]) const {
        constexpr int kFar = kSpan + kNoisyLevel;
        constexpr int kSize = 2 * kFar + 1;
        double sum[kSize] = {}, squares[kSize] = {};
        int count[kSize] = {};
        int rows = 0;
        for (int r = u - kNoiseRows; r <= u + kNoiseRows; ++r) {
            const double v = expected(r);
            if (r < FirstU() || r > LastU() || !std::isfinite(v))
                continue;
            const long c = std::lround(v);
            ++rows;
            for (int d = -kFar; d <= kFar; ++d) {
                if (c + d < FirstV() || c + d > LastV())
                    continue;
                const double p = At(r, static_cast<int>(c + d));
                sum[d + kFar] += p;
                squares[d + kFar] += p * p;
                ++count[d + kFar];
            }
        }
        clear[0] = clear[1] = kOpen;
        if (rows == 0)
            return;
        // The profile where every row reaches, and its noise: the median of its pixels' spread
        // about it over the rows, most of them on either level.
        double profile[kSize];
        int lo = -kFar, hi = kFar;
        std::vector<double> spreads;
        for (int d = -kFar; d <= kFar; ++d) {
            const int n = count[d + kFar];
            if (n < rows) {
                if (d <= 0)
                    lo = d + 1;
                else if (hi == kFar)
                    hi = d - 1;
                continue;
            }
            profile[d + kFar] = sum[d + kFar] / n;
            if (n > 1)
                spreads.push_back(std::sqrt(std::max(
                    0.0, (squares[d + kFar] - sum[d + kFar] * profile[d + kFar]) / (n - 1))));
        }
        if (lo > -2 || hi < 2 || spreads.empty())
            return;
        std::nth_element(spreads.begin(), spreads.begin() + static_cast<long>(spreads.size() / 2),
                         spreads.end());
        const double noise = spreads[spreads.size() / 2] / std::sqrt(double(rows));
        const auto P = [&](int d) { return profile[d + kFar]; };
        // The edge's own steepest step, between d0 and d0 + 1, and its contrast a few pixels out.
        int d0 = 0;
        for (int d = std::max(lo, -3); d <= std::min(hi - 1, 2); ++d)
            if (std::fabs(P(d + 1) - P(d)) > std::fabs(P(d0 + 1) - P(d0)))
                d0 = d;
        if (d0 + 1 > hi || d0 < lo)
            return;
        const double sign = P(d0 + 1) >= P(d0) ? 1.0 : -1.0;
        double contrast = 0.0;
        for (int k = 1; k <= 3 && d0 + k <= hi && d0 + 1 - k >= lo; ++k)
            contrast = std::max(contrast, sign * (P(d0 + k) - P(d0 + 1 - k)));
        if (contrast <= 0.0)
            return;
        const double turn = std::max(kTurnShare * contrast, kTurnSpreads * noise);
        const double first = std::max(kFirstTurn, kFirstSpreads * noise);
        // Each side walked out from the step to where it turns: `toward` is +1 where the level
        // rises outwards; `extreme` is the side's level, as far as it went.
        int turned[2] = {0, 0};
        bool turns[2] = {false, false};
        double extreme[2] = {P(d0), P(d0 + 1)};
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1, from = side == 0 ? d0 : d0 + 1;
            const double toward = side == 0 ? -sign : sign;
            for (int d = from + step; d >= lo && d <= hi; d += step) {
                if (toward * (P(d) - extreme[side]) > 0.0) {
                    extreme[side] = P(d);
                } else if (toward * (extreme[side] - P(d)) > turn) {
                    turned[side] = d;
                    turns[side] = true;
                    break;
                }
            }
            if (!turns[side])
                continue;
            while (turned[side] - step != from &&
                   toward * (extreme[side] - P(turned[side] - step)) > first)
                turned[side] -= step;
        }
        if (!turns[0] && !turns[1])
            return;
        // The edge's place in the profile: the pixels between the turns counted by their share
        // of the level before the edge, from a few pixels before the step to a few beyond.
        const int from = std::max(d0 - 2, turns[0] ? turned[0] + 1 : lo);
        const int to = std::min(d0 + 3, turns[1] ? turned[1] - 1 : hi);
        double edge = from - 0.5;
        for (int d = from; d <= to; ++d)
            edge += std::clamp((extreme[1] - P(d)) / (extreme[1] - extreme[0]), 0.0, 1.0);
        // Each turn's pixel begins half a pixel nearer the edge than its middle.
        for (int side = 0; side < 2; ++side)
            if (turns[side])
                clear[side] = std::max(0.0, std::fabs(turned[side] - edge) - 0.5);
    }

    // Whether row u can be read from v = from to v = to.
    bool Inside(int u, long from, long to) const {
        return u >= FirstU() && u <= LastU() && from >= FirstV() && to <= LastV();
    }
    int At(int u, int v) const {
        const int x = m_steep ? v : u, y = m_steep ? u : v;
        return m_g.bits[static_cast<size_t>(m_g.height - 1 - y) * m_g.stride + x];
    }

private:
    // The sides' levels of row u read around expected(u) as `wanted` says: each the mean over
    // the rows u - wanted.rows to u + wanted.rows that can be read, each row's around its own
    // expected place in its own room. False where row u itself cannot be read.
    template <class Expected>
    bool SidesOf(int u, const Expected& expected, const LevelReading& wanted, double& before,
                 double& beyond) const {
        before = beyond = 0.0;
        int rows = 0;
        for (int r = u - wanted.rows; r <= u + wanted.rows; ++r) {
            const double v = expected(r);
            const std::optional<LevelReading> fit = Fit(r, v, wanted);
            if (!fit) {
                if (r == u)
                    return false;
                continue;
            }
            double b = 0.0, e = 0.0;
            Levels(r, static_cast<int>(std::lround(v)), *fit, b, e);
            before += b;
            beyond += e;
            ++rows;
        }
        before /= rows;
        beyond /= rows;
        return true;
    }

    const GrayArea& m_g;
    bool m_steep;
};

// The spread the noise gives a row's place: the span's pixels' own noise, and that of the
// sides' levels read as `levels` says, each level weighing by the half span it stands for.
double PlaceSpread(double noise, double contrast, const LevelReading& levels) {
    double squares = levels.Span();
    for (int side = 0; side < 2; ++side) {
        const double half = levels.span[side] + 0.5;
        squares += half * half / (double(levels.width[side]) * (2 * levels.rows + 1));
    }
    return noise / std::fabs(contrast) * std::sqrt(squares);
}

// A series of values along a line taken kBlock rows at a time: rows a texture's blotch spans
// differ alike, so that single rows would make it look steadier than it is.
class Blocks {
public:
    void Add(double value) {
        m_sum += value;
        if (++m_inBlock == kBlock) {
            m_means.push_back(m_sum / kBlock);
            m_sum = 0.0;
            m_inBlock = 0;
        }
    }
    size_t Count() const { return m_means.size(); }
    double Mean() const {
        double sum = 0.0;
        for (const double b : m_means)
            sum += b;
        return m_means.empty() ? 0.0 : sum / double(m_means.size());
    }
    // How many standard errors of the blocks' mean it stands from nothing (signed; without
    // bound where the blocks agree exactly).
    double Errors() const {
        const double n = double(m_means.size()), mean = Mean();
        double squares = 0.0;
        for (const double b : m_means)
            squares += (b - mean) * (b - mean);
        const double error = n > 1 ? std::sqrt(squares / (n - 1) / n) : 0.0;
        if (error > 0.0)
            return mean / error;
        return mean > 0.0 ? HUGE_VAL : mean < 0.0 ? -HUGE_VAL : 0.0;
    }
    // The share of the blocks on the side of nothing their mean lies on.
    double SameWay() const {
        const double mean = Mean();
        int same = 0;
        for (const double b : m_means)
            same += mean > 0.0 ? b > 0.0 : b < 0.0;
        return m_means.empty() ? 0.0 : same / double(m_means.size());
    }

private:
    std::vector<double> m_means;
    double m_sum = 0.0;
    int m_inBlock = 0;
};

// Whether the sides' difference along a line stands steadily from nothing: its blocks' mean
// kSteadyErrors standard errors or more, over kLeastBlocks blocks at least where the picture is
// noisy (`quiet`: it is not).
bool Steady(const Blocks& blocks, bool quiet) {
    if (blocks.Count() < kLeastBlocks)
        return quiet; // too short to tell an edge from a blotch, but on a clean picture
    return blocks.Errors() > kSteadyErrors;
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
    double startContrast = 0.0, startShift = 0.0;
    Reading reading;
    for (int k = 0; reading.sign == 0.0 && k <= (segmentLast - segmentFirst) / 2 + 1; ++k) {
        for (const int u : {middle + k, middle - k}) {
            if (u < segmentFirst || u > segmentLast || reading.sign != 0.0)
                continue;
            // A guide on a pixels' boundary (a step between two pixels) is read about the pixel
            // beyond it, which a border may leave too little room beyond: then about the other.
            for (const double shift : {0.0, -1.0, 1.0}) {
                const auto guided = [&](double at) { return onSegment(at) + shift; };
                // A grating's neighbouring edges bound what is read of either side.
                Reading r;
                across.Clearance(u, guided, r.levels.clear);
                const double noise = across.Noise(u, guided, r.levels);
                double contrast = 0.0;
                const std::optional<double> rowOwn = across.Place(u, guided, r.levels, contrast);
                if (noise < 0.0 || !rowOwn || std::fabs(contrast) < kLeastContrast)
                    continue;
                if (PlaceSpread(noise, contrast, r.levels) > kQuietSpread)
                    r.levels = r.levels.Levels(kNoisyLevel, kLevelRows);
                const std::optional<double> at = across.Place(u, guided, r.levels, contrast);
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
                startShift = *at - onSegment(u);
                break;
            }
        }
    }
    if (reading.sign == 0.0)
        return false;

    // From the start to the section's end, then back from the start to its other end, each row
    // expected where the line through the places so far crosses it; until there are places
    // enough, along the guide's direction through the start's place (a guide from a drag, or a
    // step seen across a few rows, may lie a pixel beside the edge).
    LineFit fit(u0);
    std::vector<Place> places;
    const auto expected = [&](int u) {
        double fa = 0.0, fb = 0.0;
        if (fit.Count() >= kFitted && fit.Line(fa, fb))
            return fa + fb * (u - u0);
        return onSegment(u) + startShift;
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
    if (kept.Count() < kFitted || !kept.Line(fa, fb))
        return false;
    // The segment's rows that can be read about the line: near the picture's border the segment
    // runs on where too little lies beyond the edge to read across it.
    int readFirst = segmentLast, readLast = segmentFirst, readable = 0;
    for (int u = segmentFirst; u <= segmentLast; ++u)
        if (across.Fit(u, fa + fb * (u - u0), reading.levels)) {
            readFirst = std::min(readFirst, u);
            readLast = std::max(readLast, u);
            ++readable;
        }
    // A line fitted through a few rows where the segment could be read further says less than
    // the segment.
    if (!fromDrag && uMax - uMin + kMisses < readLast - readFirst)
        return false;
    // The places must lie on a straight line, and the sides along the whole line must differ as
    // where the trace began, steadily; from a drag, the places must also cover most of the rows
    // the drag passes that can be read about the line. A trace that wandered over noise or
    // texture, from one chance step to the next (a faint picture's gate lets a place lie far
    // from the line), shows none of these: a texture's blotches can line up one side lighter
    // than the other for a while, but their difference comes and goes along the line, where an
    // edge's stays.
    {
        const auto onLine = [&](int u) { return fa + fb * (u - u0); };
        int covered = 0;
        for (const int u : keptRows)
            covered += u >= segmentFirst && u <= segmentLast;
        Blocks blocks; // the sides' difference
        double sum = 0.0;
        int read = 0;
        for (int u = uMin; u <= uMax; ++u) {
            double contrast = 0.0;
            if (!across.Place(u, onLine, reading.levels, contrast))
                continue;
            sum += contrast * reading.sign;
            blocks.Add(contrast * reading.sign);
            ++read;
        }
        if ((fromDrag && covered < kCovered * readable) || spread > kStraightSpread || read == 0 ||
            sum / read < std::max(kLeastContrast, kContrastShare * startContrast) ||
            !Steady(blocks, reading.levels.rows == 0))
            return false;
    }
    // A noisy picture's rows read once more about that line, each over the edge's own
    // transition.
    if (reading.levels.rows > 0) {
        const auto onLine = [&](int u) { return fa + fb * (u - u0); };
        const LevelReading narrow = across.Transition(keptRows, onLine, reading.levels);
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
    const size_t size = static_cast<size_t>(2 * far + 1);
    std::vector<double> sum(size), step(size);
    std::vector<int> count(size);
    for (const int u : {middle, middle - quarter, middle + quarter}) {
        if (u != middle && quarter <= kStepRows)
            continue;
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(count.begin(), count.end(), 0);
        int rows = 0;
        const long c = std::lround(onDrag(u));
        for (int r = std::max(u - kStepRows, first); r <= std::min(u + kStepRows, last); ++r) {
            // Each row is read about where the drag crosses it, and counted at its offset from
            // the middle row's crossing, as the drag leans; as far as the picture goes.
            const long rc = std::lround(onDrag(r));
            if (r < across.FirstU() || r > across.LastU())
                continue;
            ++rows;
            for (int d = -far; d <= far; ++d)
                if (across.Inside(r, rc + d, rc + d)) {
                    sum[static_cast<size_t>(d + far)] += across.At(r, static_cast<int>(rc + d));
                    ++count[static_cast<size_t>(d + far)];
                }
        }
        if (rows <= kStepRows)
            continue;
        // step[d]: between offsets d and d + 1, over the offsets every row reaches.
        const auto level = [&](int d) {
            const size_t i = static_cast<size_t>(d + far);
            return d >= -far && d <= far && count[i] == rows ? std::optional(sum[i] / rows)
                                                             : std::nullopt;
        };
        for (int d = -far; d <= far; ++d) {
            double before = 0.0, beyond = 0.0;
            int nb = 0, ne = 0;
            for (std::optional<double> p; nb < kStepWidth && (p = level(d - nb)); ++nb)
                before += *p;
            for (std::optional<double> p; ne < kStepWidth && (p = level(d + 1 + ne)); ++ne)
                beyond += *p;
            step[static_cast<size_t>(d + far)] = nb > 0 && ne > 0 ? beyond / ne - before / nb : 0.0;
        }
        const double at = onDrag(u) - double(c);
        for (int d = -far + 1; d < far; ++d) {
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

bool ShowsLineOrStep(const GrayArea& g, POINT a, POINT b) {
    constexpr int kNear = 6, kFar = 8; // the sides: pixels this far from the segment
    if (!g.bits || g.right < g.left || g.bottom < g.top)
        return false;
    const bool steep = std::labs(b.y - a.y) >= std::labs(b.x - a.x);
    const Across across(g, steep);
    const int ua = steep ? a.y : a.x, ub = steep ? b.y : b.x;
    const int va = steep ? a.x : a.y, vb = steep ? b.x : b.y;
    Blocks line, step;
    for (int u = std::min(ua, ub); u <= std::max(ua, ub); ++u) {
        const int v =
            ua == ub
                ? va
                : static_cast<int>(std::lround(va + double(vb - va) * (u - ua) / double(ub - ua)));
        if (!across.Inside(u, v - kFar, v + kFar))
            continue;
        double before = 0.0, beyond = 0.0;
        for (int d = kNear; d <= kFar; ++d) {
            before += across.At(u, v - d);
            beyond += across.At(u, v + d);
        }
        before /= kFar - kNear + 1;
        beyond /= kFar - kNear + 1;
        line.Add(across.At(u, v) - (before + beyond) / 2.0);
        step.Add(beyond - before);
    }
    const auto stands = [](const Blocks& blocks) {
        return std::fabs(blocks.Mean()) >= 1.0 && std::fabs(blocks.Errors()) > kSteadyErrors &&
               blocks.SameWay() >= kSameWay;
    };
    return line.Count() >= kLeastBlocks && (stands(line) || stands(step));
}
