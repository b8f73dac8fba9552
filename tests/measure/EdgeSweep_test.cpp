// The automatic edge tools over thousands of pictures and drags: each drag goes through the
// measuring session's section search (EdgeInSection) with the context the photo-measure canvas
// gives it (the view's scale, the picture's size) over the canvas's own edge finder, on a
// picture as a camera gives it, its ends put as an operator's hand puts them: on view pixels,
// a few view pixels off the edge, either way along it, short and long.
//
// Each family of pictures counts its drags and the ones that failed, prints them with the
// worst case, and expects none. MS_EDGE_SWEEP=full runs every case of every table (for a
// Release build, run directly: minutes); without it each table runs a spread share of its
// cases. MS_EDGE_SWEEP_LIST=1 prints every case that failed.
#include "measure/CanvasView.h"
#include "measure/MeasureSession.h"

#include "tests/support/EdgeScene.h"
#include "tests/support/PictureEdges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace mstest;

bool FullSweep() {
    const char* s = std::getenv("MS_EDGE_SWEEP");
    return s && std::string(s) == "full";
}

// MS_EDGE_SWEEP_LIST=1 prints every case that failed, not only the worst.
bool ListFailures() {
    const char* s = std::getenv("MS_EDGE_SWEEP_LIST");
    return s && std::string(s) == "1";
}

// Keeps every case in the full sweep, else about one in `every`, chosen by a fixed hash of the
// case's number so that the cases kept spread over every column of the table. Each family
// thins its scenes and then the drags over each, so that the pictures it makes are few and
// each is dragged over many times.
class Share {
public:
    explicit Share(unsigned every) : every_(FullSweep() ? 1 : every) {}
    bool Take() {
        uint64_t h = ++count_ * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return (h ^ (h >> 31)) % every_ == 0;
    }

private:
    unsigned every_;
    uint64_t count_ = 0;
};

struct Size {
    int width, height;
};
const Size kSizes[] = {{320, 240}, {640, 480}, {1280, 960}, {1600, 1200}};

// How the canvas shows a picture: fitted to 640 view pixels across, or at full size.
struct Sight {
    bool fitted;
    double scale;      // picture pixels per view pixel
    int width, height; // the view's, in view pixels

    static Sight Of(int w, int h, bool fitted) {
        if (!fitted)
            return {false, 1.0, w, h};
        const FixedView v = FixedViewOf(w, h);
        return {true, v.scale, v.width, v.height};
    }
    // The views of a picture that differ (a 640-pixel-wide picture is shown alike in both).
    static std::vector<Sight> Both(int w, int h) {
        std::vector<Sight> views{Of(w, h, true)};
        if (views[0].scale != 1.0)
            views.push_back(Of(w, h, false));
        return views;
    }
    std::string Name(int w, int h) const {
        return std::to_string(w) + "x" + std::to_string(h) + (fitted ? " fitted" : " full");
    }
    // The view pixel an operator's hand puts for picture point (x, y) of `edge`: `off` view
    // pixels to the edge's right-hand side (negative: its left), kept inside the view.
    POINT Hand(const SceneLine& edge, double x, double y, double off) const {
        const double vx = x / scale - edge.Dy() * off, vy = y / scale + edge.Dx() * off;
        return POINT{std::clamp<LONG>(std::lround(vx), 0, width - 1),
                     std::clamp<LONG>(std::lround(vy), 0, height - 1)};
    }
};

// The view pixels from a to b.
struct Drag {
    POINT a, b;
    Drag Reversed() const { return {b, a}; }
};

struct Off {
    double first, second; // view pixels right of the edge, at the drag's ends
};
// Ends up to 2 view pixels off, and up to 3.
const std::vector<Off> kOffs2{{0, 0}, {1, -1}, {-2, 2}, {2, 1}, {-1, -2}};
const std::vector<Off> kOffs3{{0, 0}, {3, -3}, {-3, 3}, {2, -1}, {-1, 2}, {3, 3}, {-2, -3}, {1, 0}};

// One way of dragging along an edge: where the drag's middle lies (picture pixels along the
// edge from a point of it, as a share of the picture's height or width), its length in view
// pixels, how far off the hand puts its ends, and which way it runs.
struct Hand {
    double along, length;
    Off off;
    bool reversed;
};
std::vector<Hand> Hands(const std::vector<double>& alongs, const std::vector<double>& lengths,
                        const std::vector<Off>& offs) {
    std::vector<Hand> hands;
    for (const double along : alongs)
        for (const double length : lengths)
            for (const Off& off : offs)
                for (const bool reversed : {false, true})
                    hands.push_back({along, length, off, reversed});
    return hands;
}

bool Inside(const EdgeScene& s, double x, double y, double margin) {
    return x >= margin && y >= margin && x <= s.width - 1 - margin && y <= s.height - 1 - margin;
}

// The drag `hand` makes along `edge` about the point `middle` picture pixels along it from
// (edge.x, edge.y); none where an end as meant lies less than `margin` picture pixels inside.
std::optional<Drag> DragAlong(const EdgeScene& scene, const Sight& s, const SceneLine& edge,
                              double middle, const Hand& hand, double margin) {
    const double half = hand.length * s.scale / 2.0;
    const double x1 = edge.x + (middle - half) * edge.Dx(),
                 y1 = edge.y + (middle - half) * edge.Dy();
    const double x2 = edge.x + (middle + half) * edge.Dx(),
                 y2 = edge.y + (middle + half) * edge.Dy();
    if (!Inside(scene, x1, y1, margin) || !Inside(scene, x2, y2, margin))
        return std::nullopt;
    const Drag d{s.Hand(edge, x1, y1, hand.off.first), s.Hand(edge, x2, y2, hand.off.second)};
    return hand.reversed ? d.Reversed() : d;
}

// What the session's section search read for one drag.
struct Reading {
    bool found = false;
    ExactLine line;
    double lean = 0.0; // degrees between the line found and the edge
    double off = 0.0;  // picture pixels from the edge to the line found, at the drag's middle
};

MeasureContext ContextOf(const CDibImage& picture, const Sight& s, EdgeFinder& finder) {
    MeasureContext x;
    x.xScale = s.scale;
    x.yScale = s.scale;
    x.frameWidth = static_cast<int>(picture.GetWidth());
    x.frameHeight = static_cast<int>(picture.GetHeight());
    x.edges = &finder;
    return x;
}

// A scene's picture, made when the first case that is kept needs it.
class Shot {
public:
    explicit Shot(EdgeScene scene) : scene_(std::move(scene)) {}
    const EdgeScene& Scene() const { return scene_; }
    CDibImage& Picture() {
        if (!picture_) {
            picture_ = std::make_unique<CDibImage>(static_cast<DWORD>(scene_.width),
                                                   static_cast<DWORD>(scene_.height), 24);
            scene_.Draw(*picture_);
        }
        return *picture_;
    }

private:
    EdgeScene scene_;
    std::unique_ptr<CDibImage> picture_;
};

// The drag's reading, judged against the scene's edge that the drag's ends lie nearest to.
Reading Read(Shot& shot, const Sight& s, const Drag& d) {
    CDibImage& picture = shot.Picture();
    PictureEdges finder(picture);
    Reading r;
    r.found = EdgeInSection(d.a, d.b, ContextOf(picture, s, finder), r.line);
    if (!r.found)
        return r;
    const SceneLine edge =
        shot.Scene().Nearest(d.a.x * s.scale, d.a.y * s.scale, d.b.x * s.scale, d.b.y * s.scale);
    const ExactLine& l = r.line;
    r.lean = LineAngleBetween(std::atan2(l.y2 - l.y1, l.x2 - l.x1) / kDegree, edge.degrees);
    double fx = 0.0, fy = 0.0;
    edge.Foot((d.a.x + d.b.x) * s.scale / 2.0, (d.a.y + d.b.y) * s.scale / 2.0, fx, fy);
    const SceneLine found{l.x1, l.y1, std::atan2(l.y2 - l.y1, l.x2 - l.x1) / kDegree};
    r.off = found.Distance(fx, fy);
    return r;
}

std::string Text(const Drag& d) {
    std::ostringstream o;
    o << "drag (" << d.a.x << "," << d.a.y << ")-(" << d.b.x << "," << d.b.y << ")";
    return o.str();
}

std::string Text(const Reading& r) {
    if (!r.found)
        return "found nothing";
    std::ostringstream o;
    o.precision(3);
    o << "found (" << r.line.x1 << "," << r.line.y1 << ")-(" << r.line.x2 << "," << r.line.y2
      << "): lean " << r.lean << " deg, " << r.off << " px off";
    return o.str();
}

// One family's count: its cases, those that failed by group (a picture size and view), and the
// worst, described when it becomes the worst.
class Tally {
public:
    explicit Tally(std::string family) : family_(std::move(family)) {}

    void Add(const std::string& group, bool failed, double score,
             const std::function<std::string()>& describe) {
        ++cases_;
        auto& g = groups_[group];
        ++g.second;
        if (!failed)
            return;
        ++failures_;
        ++g.first;
        if (ListFailures())
            std::printf("[ failed   ] %s: %s, %s\n", family_.c_str(), group.c_str(),
                        describe().c_str());
        if (score > worstScore_) {
            worstScore_ = score;
            worst_ = group + ", " + describe();
        }
    }
    // A drag along `edge` whose line must lie within `lean` degrees of it and `off` pixels of
    // it at the drag's middle.
    void AddLine(const std::string& group, const Reading& r, double lean, double off,
                 const std::function<std::string()>& describe) {
        const bool failed = !r.found || r.lean > lean || r.off > off;
        if (!r.found)
            ++nothing_;
        Add(group, failed, r.found ? std::max(r.lean / lean, r.off / off) : 1e9,
            [&] { return describe() + ": " + Text(r); });
    }

    // Prints the count (one line, two more where cases failed) and expects no failure.
    void Report() const {
        std::printf("[ sweep    ] %s: %d cases, %d failed", family_.c_str(), cases_, failures_);
        if (nothing_ > 0)
            std::printf(" (%d found nothing)", nothing_);
        std::printf("\n");
        if (failures_ > 0) {
            std::string by;
            for (const auto& [group, counts] : groups_)
                by += " " + group + " " + std::to_string(counts.first) + "/" +
                      std::to_string(counts.second) + ";";
            std::printf("[ sweep    ]   failed by view:%s\n[ sweep    ]   worst: %s\n", by.c_str(),
                        worst_.c_str());
        }
        std::fflush(stdout);
        EXPECT_GT(cases_, 0) << family_;
        EXPECT_EQ(failures_, 0) << family_ << "; worst: " << worst_;
    }

private:
    std::string family_;
    int cases_ = 0, failures_ = 0, nothing_ = 0;
    std::map<std::string, std::pair<int, int>> groups_; // failed, cases
    double worstScore_ = -1.0;
    std::string worst_;
};

constexpr double kDark = 40.0, kLight = 220.0;
// How far from the edge a clean edge's line may lie at the drag's middle, in picture pixels:
// further, and it is another edge's or none.
constexpr double kOnCleanEdge = 0.5;
constexpr double kOnNoisyEdge = 1.0;

// Edges that run out of the picture through its top or its left border, at 3 to 87 degrees
// from that border (through the top: 3 to 40 degrees from the horizontal graze it, 50 to 87
// cross it steeply; through the left the same turned a quarter), each dragged from where it
// leaves into the picture. Two in a picture, leaving at 0.3 and 0.7 of the border and parting
// from each other: light wedges in the corners on a dark ground.
TEST(EdgeSweep, EdgesLeavingByTheTopOrLeftBorder) {
    Tally tally("a. edges leaving by the top or left border");
    Share scenes(2), share(9);
    const std::vector<Hand> hands = Hands({0.0}, {50, 100, 200}, kOffs2);
    for (const Size& size : kSizes)
        for (const bool top : {true, false})
            for (const double slant : {3, 5, 8, 12, 17, 23, 30, 40, 50, 60, 70, 80, 87}) {
                if (!scenes.Take())
                    continue;
                const int w = size.width, h = size.height;
                // Where each edge leaves, and its direction into the picture; its wedge is
                // painted on the right-hand side of `painted`.
                struct Leaving {
                    double x, y, inward, painted;
                };
                std::vector<Leaving> edges;
                if (top)
                    edges = {{0.3 * w + 0.37, -0.5, 180.0 - slant, 180.0 - slant},
                             {0.7 * w + 0.37, -0.5, slant, 180.0 + slant}};
                else
                    edges = {{-0.5, 0.3 * h + 0.37, slant - 90.0, slant + 90.0},
                             {-0.5, 0.7 * h + 0.37, 90.0 - slant, 90.0 - slant}};
                EdgeScene scene(w, h, kDark);
                for (const Leaving& e : edges)
                    scene.HalfPlane({e.x, e.y, e.painted}, kLight);
                Shot shot(scene);
                for (const Sight& sight : Sight::Both(w, h))
                    for (const Leaving& e : edges)
                        for (const Hand& hand : hands) {
                            // From where it leaves: the first end on the border's pixels.
                            const SceneLine edge{e.x, e.y, e.inward};
                            const double reach = hand.length * sight.scale;
                            const double x2 = e.x + reach * edge.Dx(), y2 = e.y + reach * edge.Dy();
                            if (!Inside(scene, x2, y2, 2.0) || !share.Take())
                                continue;
                            const Drag d{sight.Hand(edge, e.x, e.y, hand.off.first),
                                         sight.Hand(edge, x2, y2, hand.off.second)};
                            const Reading r = Read(shot, sight, d);
                            tally.AddLine(sight.Name(w, h), r, 0.1, kOnCleanEdge, [&] {
                                std::ostringstream o;
                                o << (top ? "top" : "left") << " border, " << slant
                                  << " deg from it, leaving at (" << e.x << "," << e.y << "), "
                                  << Text(d);
                                return o.str();
                            });
                        }
            }
    tally.Report();
}

// Edges a few pixels inside a border, along it: 0.5 degree from the horizontal 3 to 8 pixels
// under the top border, 0.4 degree from the vertical as far from the left and the right
// border; light strips on a dark ground and dark ones on a light ground. The drags keep to
// the middle of the border, where the strips do not meet, and to where two pixels of the
// strip or more lie beyond the edge.
TEST(EdgeSweep, EdgesAlongABorder) {
    Tally tally("b. edges a few pixels inside a border");
    Share scenes(4), share(14);
    const std::vector<Hand> hands = Hands({-0.1, 0.0, 0.1}, {60, 120, 240}, kOffs2);
    for (const Size& size : {kSizes[0], kSizes[1], kSizes[2]})
        for (int inside = 3; inside <= 8; ++inside)
            for (const int lean : {1, -1})
                for (const bool lightStrips : {true, false}) {
                    if (!scenes.Take())
                        continue;
                    const int w = size.width, h = size.height;
                    const double d = inside - 0.5;
                    // Each runs with its strip, between it and the border, on its right.
                    const SceneLine edges[] = {{w / 2.0, d, 180.0 + 0.5 * lean},
                                               {d, h / 2.0, 90.0 + 0.4 * lean},
                                               {w - 1 - d, h / 2.0, 270.0 + 0.4 * lean}};
                    EdgeScene scene(w, h, lightStrips ? kDark : kLight);
                    for (const SceneLine& e : edges)
                        scene.HalfPlane(e, lightStrips ? kLight : kDark);
                    Shot shot(scene);
                    for (const Sight& sight : Sight::Both(w, h))
                        for (const SceneLine& edge : edges)
                            for (const Hand& hand : hands) {
                                const double extent = &edge == &edges[0] ? w : h;
                                const double middle = hand.along * extent;
                                const std::optional<Drag> drag =
                                    DragAlong(scene, sight, edge, middle, hand, 1.5);
                                if (!drag ||
                                    std::fabs(middle) + hand.length * sight.scale / 2.0 >
                                        0.4 * extent ||
                                    !share.Take())
                                    continue;
                                const Reading r = Read(shot, sight, *drag);
                                tally.AddLine(sight.Name(w, h), r, 0.1, kOnCleanEdge, [&] {
                                    std::ostringstream o;
                                    o << (lightStrips ? "light" : "dark") << " strip, edge at "
                                      << edge.degrees << " deg " << inside
                                      << " px inside the border, " << Text(*drag);
                                    return o.str();
                                });
                            }
                }
    tally.Report();
}

// Faint noisy edges as a camera shows a low-contrast feature: levels 100 and 140 under noise of
// sigma 8, sharp or slightly blurred, leaning up to 10 degrees from the vertical. Three edges
// a picture (at 0.25, 0.5 and 0.75 of its width, alternately rising and falling), each dragged
// along 150 picture pixels or more, its ends up to 3 view pixels off, both ways.
TEST(EdgeSweep, FaintNoisyEdges) {
    Tally tally("c. faint noisy edges");
    Share scenes(2), share(10);
    const double leanSets[][3] = {{-10, -2.5, 6}, {10, 0, -4}, {0.3, -7, 1.5}};
    uint64_t seed = 0;
    for (const Size& size : {kSizes[2], kSizes[3], kSizes[1], kSizes[0]})
        for (const auto& leans : leanSets)
            for (const double blur : {0.0, 1.5}) {
                ++seed;
                if (!scenes.Take())
                    continue;
                const int w = size.width, h = size.height;
                std::vector<SceneLine> edges;
                EdgeScene scene(w, h, 100.0);
                for (int i = 0; i < 3; ++i) {
                    // Running upwards: the part on its right is painted.
                    edges.push_back({(0.25 + 0.25 * i) * w + 0.37, h / 2.0, 270.0 + leans[i]});
                    scene.HalfPlane(edges.back(), i % 2 == 0 ? 140.0 : 100.0);
                }
                scene.Blurred(blur).Noisy(8.0, seed);
                Shot shot(scene);
                const Sight sight = Sight::Of(w, h, true);
                // 150, 250 and 400 picture pixels.
                const std::vector<Hand> hands =
                    Hands({-0.15, 0.0, 0.15},
                          {150 / sight.scale, 250 / sight.scale, 400 / sight.scale}, kOffs3);
                for (const SceneLine& edge : edges)
                    for (const Hand& hand : hands) {
                        const std::optional<Drag> drag =
                            DragAlong(scene, sight, edge, -hand.along * h, hand, 0.05 * h);
                        if (!drag || !share.Take())
                            continue;
                        const Reading r = Read(shot, sight, *drag);
                        tally.AddLine(sight.Name(w, h), r, 0.2, kOnNoisyEdge, [&] {
                            std::ostringstream o;
                            o << "edge at " << edge.degrees << " deg, blur " << blur << ", seed "
                              << seed << ", " << Text(*drag);
                            return o.str();
                        });
                    }
            }
    tally.Report();
}

// Gratings: dark bars 6, 8 and 10 pixels wide with gaps as wide, upright and 10 degrees from
// it. Each of the eight edges of the four bars about the picture's middle dragged along, the
// same hand for all; then the line spacing between each two edges one pitch apart (both left
// edges of two bars, or both right ones), as the automatic line spacing measures it from the
// two lines found.
TEST(EdgeSweep, Gratings) {
    Tally lines("d. grating edges");
    Tally spacings("d. grating line spacings");
    Share scenes(2), share(9);
    const std::vector<Hand> hands = Hands({0.0}, {80, 160, 300}, kOffs2);
    for (const Size& size : {kSizes[0], kSizes[1]})
        for (const double bar : {6.0, 8.0, 10.0})
            for (const double degrees : {80.0, 90.0})
                for (const double phase : {0.0, 0.37}) {
                    if (!scenes.Take())
                        continue;
                    const int w = size.width, h = size.height;
                    const double pitch = 2 * bar;
                    const SceneLine first{w / 2.0 + phase, h / 2.0 + phase, degrees};
                    // Each edge from its point nearest the picture's middle.
                    std::vector<SceneLine> edges;
                    for (int k = -2; k < 2; ++k)
                        for (const double s : {k * pitch, k * pitch + bar}) {
                            SceneLine e = first.Shifted(s);
                            e.Foot(w / 2.0, h / 2.0, e.x, e.y);
                            edges.push_back(e);
                        }
                    Shot shot(EdgeScene(w, h, kLight).Grating(first, bar, pitch, kDark));
                    for (const Sight& sight : Sight::Both(w, h))
                        for (const Hand& hand : hands) {
                            std::vector<Drag> drags;
                            for (const SceneLine& e : edges)
                                if (const auto d = DragAlong(shot.Scene(), sight, e, 0.0, hand,
                                                             3 * sight.scale))
                                    drags.push_back(*d);
                            if (drags.size() != edges.size() || !share.Take())
                                continue;
                            const std::string group = sight.Name(w, h);
                            const auto scene = [&](const std::string& drag) {
                                std::ostringstream o;
                                o << "bars " << bar << " at " << degrees << " deg, phase " << phase
                                  << ", " << drag;
                                return o.str();
                            };
                            std::vector<Reading> found;
                            for (const Drag& d : drags) {
                                found.push_back(Read(shot, sight, d));
                                lines.AddLine(group, found.back(), 0.1, 0.1,
                                              [&] { return scene(Text(d)); });
                            }
                            for (size_t i = 0; i + 2 < drags.size(); ++i) {
                                const Drag& d1 = drags[i];
                                const Drag& d2 = drags[i + 2];
                                const bool both = found[i].found && found[i + 2].found;
                                double spacing = 0.0;
                                if (both) {
                                    const POINT clicks[4] = {d1.a, d1.b, d2.a, d2.b};
                                    const ExactLine two[2] = {found[i].line, found[i + 2].line};
                                    PictureEdges finder(shot.Picture());
                                    const MeasureContext ctx =
                                        ContextOf(shot.Picture(), sight, finder);
                                    spacing =
                                        SpacingOfSections(clicks, two, ctx).pixels * sight.scale;
                                }
                                const double error = std::fabs(spacing - pitch) / pitch;
                                spacings.Add(group, !both || error > 0.003, both ? error : 1e9,
                                             [&] {
                                                 std::ostringstream o;
                                                 o << Text(d1) << " and " << Text(d2);
                                                 if (both)
                                                     o << ": " << spacing << " px for " << pitch;
                                                 else
                                                     o << ": not both edges found";
                                                 return scene(o.str());
                                             });
                            }
                        }
                }
    lines.Report();
    spacings.Report();
}

// Plain noise and flat texture (gray 128 with noise of sigma 8 or 20, white or smoothed over
// two pixels) hold no edge: a drag in any direction, short or long, finds nothing.
TEST(EdgeSweep, NoiseHoldsNoEdge) {
    Tally tally("e. plain noise and texture");
    Share share(32);
    const std::vector<Hand> hands = Hands({0.0}, {40, 100, 200}, {{0, 0}});
    uint64_t seed = 100;
    for (const Size& size : kSizes)
        for (const double sigma : {8.0, 20.0})
            for (const double grain : {0.0, 2.0}) {
                const int w = size.width, h = size.height;
                Shot shot(EdgeScene(w, h, 128.0).Noisy(sigma, ++seed, grain));
                for (const Sight& sight : Sight::Both(w, h))
                    for (const double degrees : {0.0, 3.0, 30.0, 60.0, 87.0, 90.0, 120.0, 150.0})
                        for (const double where : {0.3, 0.5, 0.7})
                            for (const Hand& hand : hands) {
                                const SceneLine path{where * w, (1.0 - where) * h, degrees};
                                const std::optional<Drag> d =
                                    DragAlong(shot.Scene(), sight, path, 0.0, hand, 0.0);
                                if (!d || !share.Take())
                                    continue;
                                PictureEdges finder(shot.Picture());
                                ExactLine line;
                                const bool found = EdgeInSection(
                                    d->a, d->b, ContextOf(shot.Picture(), sight, finder), line);
                                const double length =
                                    found ? std::hypot(line.x2 - line.x1, line.y2 - line.y1) : 0.0;
                                tally.Add(sight.Name(w, h), found, length, [&] {
                                    std::ostringstream o;
                                    o.precision(4);
                                    o << "noise " << sigma << (grain > 0 ? " textured, " : ", ")
                                      << Text(*d) << ": found (" << line.x1 << "," << line.y1
                                      << ")-(" << line.x2 << "," << line.y2 << ")";
                                    return o.str();
                                });
                            }
            }
    tally.Report();
}

// Clean edges in every direction from 0.3 to 179.7 degrees, sharp and blurred, at every
// capture size in both views: a light half-plane on a dark one, its edge through the middle
// of the picture, dragged along at three places, short and long, either way.
TEST(EdgeSweep, CleanEdgesInEveryDirection) {
    Tally tally("f. clean edges in every direction");
    Share scenes(6), share(10);
    const std::vector<Hand> hands = Hands({-0.2, 0.0, 0.2}, {60, 150, 300}, kOffs2);
    const double directions[] = {0.3, 0.7, 1.5, 3,   5,    10,   20,  30,   44,    45,    60,
                                 70,  80,  85,  88,  89.3, 89.7, 90,  90.3, 90.7,  92,    95,
                                 100, 110, 120, 135, 150,  160,  170, 175,  178.5, 179.3, 179.7};
    for (const Size& size : kSizes)
        for (const double degrees : directions)
            for (const double blur : {0.0, 1.5}) {
                if (!scenes.Take())
                    continue;
                const int w = size.width, h = size.height;
                const SceneLine edge{w / 2.0 + 0.37, h / 2.0 + 0.21, degrees};
                Shot shot(EdgeScene(w, h, kDark).HalfPlane(edge, kLight).Blurred(blur));
                for (const Sight& sight : Sight::Both(w, h))
                    for (const Hand& hand : hands) {
                        const std::optional<Drag> drag =
                            DragAlong(shot.Scene(), sight, edge, hand.along * std::min(w, h), hand,
                                      3.0 * sight.scale);
                        if (!drag || !share.Take())
                            continue;
                        const Reading r = Read(shot, sight, *drag);
                        tally.AddLine(sight.Name(w, h), r, 0.1, kOnCleanEdge, [&] {
                            std::ostringstream o;
                            o << "edge at " << degrees << " deg, blur " << blur << ", "
                              << Text(*drag);
                            return o.str();
                        });
                    }
            }
    tally.Report();
}

} // namespace
