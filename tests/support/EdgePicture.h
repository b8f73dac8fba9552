// Pictures of straight edges as a camera sees them: a light band (gray 220) on a dark ground
// (gray 40) between two edges, each pixel as much of either level as its area covers
// (antialiased), optionally blurred further as by a lens slightly out of focus, and with the
// sensor's noise on top (faint pictures: other levels).
#pragma once

#include "imaging/DibImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mstest {

struct EdgePicture {
    // Edges leaning by +angle/2 and -angle/2 from the vertical through (0.3 w, h / 2) and
    // (0.7 w, h / 2): the angle between them is `degrees`. `sigma`: the standard deviation of a
    // Gaussian blur, in pixels (0: none).
    EdgePicture(int w, int h, double degrees, double sigma)
        : EdgePicture(w, h, {0.3 * w, degrees / 2}, {0.7 * w, -degrees / 2}, sigma) {}
    // Each edge by where it crosses the middle height and its lean in degrees (positive: its x
    // grows downwards).
    struct Edge {
        double x, degrees;
    };
    EdgePicture(int w, int h, Edge left, Edge right, double sigma)
        : width(w), height(h),
          blur(sigma), middle{left.x, right.x}, lean{std::tan(left.degrees * kRadians),
                                                     std::tan(right.degrees * kRadians)} {}

    static constexpr double kRadians = 3.14159265358979323846 / 180.0;
    int width, height;
    double blur;
    double middle[2]; // where each edge crosses the middle height
    double lean[2];   // each edge's x changes by this per row

    double dark = 40.0, light = 220.0;
    // The standard deviation of the gray noise added after the blur, and its generator's seed:
    // one seed gives one picture.
    double noise = 0.0;
    uint64_t seed = 1;

    // The same edges, faint (levels `d` and `l`) and noisy.
    EdgePicture Faint(double d, double l, double sigma, uint64_t noiseSeed) const {
        EdgePicture p = *this;
        p.dark = d;
        p.light = l;
        p.noise = sigma;
        p.seed = noiseSeed;
        return p;
    }

    // Where edge 0 (the left one) or 1 crosses the height y.
    double EdgeX(int edge, double y) const {
        return middle[edge] + lean[edge] * (y - height / 2.0);
    }

    // The share of pixel (x, y) left of the edge: its area integrated over 32 slices of the row.
    double LeftShare(int edge, int x, int y) const {
        const double at = EdgeX(edge, y), reach = std::fabs(lean[edge]);
        if (at - (x - 0.5) > 1.0 + reach)
            return 1.0;
        if (at - (x - 0.5) < -reach)
            return 0.0;
        double share = 0.0;
        constexpr int kSlices = 32;
        for (int i = 0; i < kSlices; ++i) {
            const double slice = EdgeX(edge, y - 0.5 + (i + 0.5) / kSlices);
            share += std::clamp(slice - (x - 0.5), 0.0, 1.0);
        }
        return share / kSlices;
    }

    // The gray levels, row by row from the top.
    cv::Mat Levels() const {
        cv::Mat g(height, width, CV_64F);
        for (int y = 0; y < height; ++y) {
            double* row = g.ptr<double>(y);
            for (int x = 0; x < width; ++x)
                row[x] = dark + (light - dark) * (LeftShare(1, x, y) - LeftShare(0, x, y));
        }
        if (blur > 0.0)
            cv::GaussianBlur(g, g, cv::Size(0, 0), blur, blur, cv::BORDER_REPLICATE);
        if (noise > 0.0) {
            cv::Mat n(height, width, CV_64F);
            cv::RNG rng(seed);
            rng.fill(n, cv::RNG::NORMAL, 0.0, noise);
            g += n;
        }
        return g;
    }

    CDibImage Picture() const {
        const cv::Mat g = Levels();
        CDibImage img(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
        for (int y = 0; y < height; ++y) {
            BYTE* row = img.GetBits(static_cast<DWORD>(height - 1 - y));
            for (int x = 0; x < width; ++x) {
                const BYTE v =
                    static_cast<BYTE>(std::clamp(std::lround(g.at<double>(y, x)), 0L, 255L));
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
        return img;
    }
};

} // namespace mstest
