// Pictures as a camera gives them, of straight edges in any direction: a ground with half-planes,
// bands and gratings painted over it one after the other, each pixel as much of a part's level
// as the part covers of the pixel's area (computed exactly: antialiased), then optionally a lens
// slightly out of focus (a Gaussian blur) and the sensor's noise (Gaussian, a fixed seed). A
// plain noisy or textured ground with no part holds no edge at all.
//
// A scene knows the lines of its edges, so a test can ask which edge a drag was meant for and
// how far the line a detector found lies from it. Coordinates are picture pixels, x from the
// left and y from the top, on the scale of the pixels' centres (pixel (x, y) covers x - 0.5 to
// x + 0.5), as ExactLine has them.
#pragma once

#include "imaging/DibImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mstest {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// A straight line through (x, y) running towards `degrees`, measured from the picture's x axis
// (to the right) towards its y axis (downwards): 0 runs to the right, 90 down. As a line it is
// the same for degrees and degrees + 180; as a part's boundary the direction says which side is
// covered (see EdgeScene).
struct SceneLine {
    double x = 0.0, y = 0.0;
    double degrees = 0.0;

    double Dx() const { return std::cos(degrees * kDegree); }
    double Dy() const { return std::sin(degrees * kDegree); }
    // The signed distance of (px, py) from the line, positive on the right-hand side of its
    // direction as seen on the screen (below a line running to the right).
    double Offset(double px, double py) const { return -Dy() * (px - x) + Dx() * (py - y); }
    double Distance(double px, double py) const { return std::fabs(Offset(px, py)); }
    // The point of the line nearest to (px, py).
    void Foot(double px, double py, double& fx, double& fy) const {
        const double along = Dx() * (px - x) + Dy() * (py - y);
        fx = x + along * Dx();
        fy = y + along * Dy();
    }
    // The same line moved by `by` to the right-hand side.
    SceneLine Shifted(double by) const { return {x - Dy() * by, y + Dx() * by, degrees}; }
};

// The angle between two directions taken as lines, in degrees, 0 to 90.
inline double LineAngleBetween(double degrees1, double degrees2) {
    const double d = std::fmod(std::fabs(degrees1 - degrees2), 180.0);
    return std::min(d, 180.0 - d);
}

class EdgeScene {
public:
    EdgeScene(int w, int h, double groundLevel = 40.0) : width(w), height(h), ground(groundLevel) {}

    int width, height;
    double ground;
    double blur = 0.0;  // the standard deviation of the lens's blur, in pixels (0: none)
    double noise = 0.0; // the standard deviation of the sensor's noise, in gray levels
    // Above 0 the noise is a texture: white noise smoothed over this many pixels (a Gaussian's
    // standard deviation), then scaled back to `noise`.
    double grain = 0.0;
    uint64_t seed = 1;

    // The right-hand side of `edge` (as it runs, on the screen) takes `level`.
    EdgeScene& HalfPlane(const SceneLine& edge, double level) {
        parts_.push_back({edge, level, 0.0, 0.0});
        return *this;
    }
    // A band `across` pixels wide on the right-hand side of `edge`.
    EdgeScene& Band(const SceneLine& edge, double across, double level) {
        parts_.push_back({edge, level, across, 0.0});
        return *this;
    }
    // Bars `bar` pixels wide every `pitch` pixels, the first on the right-hand side of `edge`,
    // repeated across the whole picture both ways.
    EdgeScene& Grating(const SceneLine& edge, double bar, double pitch, double level) {
        parts_.push_back({edge, level, bar, pitch});
        return *this;
    }
    EdgeScene& Blurred(double sigma) {
        blur = sigma;
        return *this;
    }
    // Noise of `sigma` from generator `noiseSeed`; `smoothing` above 0 makes it a texture.
    EdgeScene& Noisy(double sigma, uint64_t noiseSeed, double smoothing = 0.0) {
        noise = sigma;
        seed = noiseSeed;
        grain = smoothing;
        return *this;
    }

    // Every edge line of the scene that crosses the picture.
    std::vector<SceneLine> Edges() const {
        std::vector<SceneLine> lines;
        for (const Part& p : parts_) {
            if (p.pitch <= 0.0) {
                lines.push_back(p.edge);
                if (p.across > 0.0)
                    lines.push_back(p.edge.Shifted(p.across));
                continue;
            }
            double lo = 1e300, hi = -1e300;
            for (const double cx : {-0.5, width - 0.5})
                for (const double cy : {-0.5, height - 0.5}) {
                    lo = std::min(lo, p.edge.Offset(cx, cy));
                    hi = std::max(hi, p.edge.Offset(cx, cy));
                }
            for (double k = std::floor((lo - p.across) / p.pitch); k * p.pitch <= hi; ++k)
                for (const double s : {k * p.pitch, k * p.pitch + p.across})
                    if (s >= lo && s <= hi)
                        lines.push_back(p.edge.Shifted(s));
        }
        return lines;
    }

    // The edge a drag from (x1, y1) to (x2, y2) was meant for: the one its ends lie nearest to.
    SceneLine Nearest(double x1, double y1, double x2, double y2) const {
        SceneLine best;
        double least = 1e300;
        for (const SceneLine& l : Edges()) {
            const double d = l.Distance(x1, y1) + l.Distance(x2, y2);
            if (d < least) {
                least = d;
                best = l;
            }
        }
        return best;
    }

    // The gray levels, row by row from the top.
    cv::Mat Levels() const {
        cv::Mat g(height, width, CV_32F, cv::Scalar(ground));
        for (const Part& p : parts_) {
            const double nx = -p.edge.Dy(), ny = p.edge.Dx();
            const double a = std::fabs(nx), b = std::fabs(ny);
            // Pixels further than this from a boundary lie wholly on one side of it: most of a
            // picture, taken without working out an area (thousands of pictures, sanitizers).
            const double reach = (a + b) / 2.0;
            const double far = p.across > 0.0 ? p.across + reach : 1e300;
            for (int y = 0; y < height; ++y) {
                float* row = g.ptr<float>(y);
                // The offset of the row's first pixel centre; nx is its step along the row.
                const double t0 = p.edge.Offset(0.0, y);
                for (int x = 0; x < width; ++x) {
                    const double t = t0 + nx * x;
                    if (p.pitch <= 0.0 && (t <= -reach || t >= far))
                        continue;
                    const double c = p.pitch <= 0.0 && t >= reach && t <= far - 2.0 * reach
                                         ? 1.0
                                         : Cover(p, t, a, b);
                    if (c > 0.0)
                        row[x] = static_cast<float>(row[x] * (1.0 - c) + p.level * c);
                }
            }
        }
        if (blur > 0.0)
            cv::GaussianBlur(g, g, cv::Size(0, 0), blur, blur, cv::BORDER_REPLICATE);
        if (noise > 0.0) {
            cv::Mat n(height, width, CV_32F);
            cv::RNG rng(seed);
            rng.fill(n, cv::RNG::NORMAL, 0.0, grain > 0.0 ? 1.0 : noise);
            if (grain > 0.0) {
                cv::GaussianBlur(n, n, cv::Size(0, 0), grain, grain, cv::BORDER_REFLECT);
                cv::Scalar mean, spread;
                cv::meanStdDev(n, mean, spread);
                n *= noise / spread[0];
            }
            g += n;
        }
        return g;
    }

    // The picture as a 24-bit gray image.
    CDibImage Picture() const {
        CDibImage img(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
        Draw(img);
        return img;
    }
    // Into a 24-bit image of the scene's size.
    void Draw(CDibImage& img) const {
        cv::Mat gray, colour;
        Levels().convertTo(gray, CV_8U); // rounded, held to 0..255
        cv::cvtColor(gray, colour, cv::COLOR_GRAY2BGR);
        for (int y = 0; y < height; ++y)
            std::memcpy(img.GetBits(static_cast<DWORD>(height - 1 - y)), colour.ptr(y),
                        static_cast<size_t>(3) * width);
    }

private:
    struct Part {
        SceneLine edge;
        double level;
        double across; // a band's or a bar's width; 0: a half-plane
        double pitch;  // a grating's period; 0: one band
    };
    std::vector<Part> parts_;

    // The share of a pixel whose centre lies `t` right of a line beyond it, for the line's
    // normal (nx, ny) with a = |nx|, b = |ny|: the distribution of the offset over the pixel's
    // square is that of a * u + b * v, u and v uniform over -1/2 to 1/2, a trapezoid.
    static double Beyond(double t, double a, double b) {
        const double big = std::max(a, b), small = std::min(a, b);
        const double outer = (big + small) / 2.0, inner = (big - small) / 2.0;
        if (t <= -outer)
            return 0.0;
        if (t >= outer)
            return 1.0;
        if (t < -inner)
            return (t + outer) * (t + outer) / (2.0 * big * small);
        if (t > inner)
            return 1.0 - (outer - t) * (outer - t) / (2.0 * big * small);
        return 0.5 + t / big;
    }

    static double Cover(const Part& p, double t, double a, double b) {
        if (p.across <= 0.0)
            return Beyond(t, a, b);
        if (p.pitch <= 0.0)
            return Beyond(t, a, b) - Beyond(t - p.across, a, b);
        double c = 0.0;
        for (double k = std::floor((t - p.across - 1.0) / p.pitch); k * p.pitch <= t + 1.0; ++k)
            c += Beyond(t - k * p.pitch, a, b) - Beyond(t - k * p.pitch - p.across, a, b);
        return c;
    }
};

} // namespace mstest
