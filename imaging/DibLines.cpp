// libDibLines.so: the segment search of the edge detection over OpenCV (DibLines.h).
#include "imaging/DibLines.h"
#include "imaging/DibHough.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kGap = 100.0;

std::vector<cv::Vec4i> HoughRun(const cv::Mat& image, int threshold) {
    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(image, lines, 1.0, CV_PI / 180, threshold, 0, kGap);
    return lines;
}

// The highest count in the accumulator of all the points, quantised as cv::HoughLinesP
// quantises it (rho 1, theta 1 degree): its float table of cos and sin of n degrees, the
// distance x cos + y sin in float, rounded to the nearest, ties to even.
int AccumulatorPeak(const cv::Mat& image) {
    const float theta = static_cast<float>(CV_PI / 180), irho = 1.0f;
    const int angles = cvRound(CV_PI / theta);
    const int distances = (image.cols + image.rows) * 2 + 1, offset = (distances - 1) / 2;
    std::vector<float> xs, ys;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr(y);
        for (int x = 0; x < image.cols; ++x)
            if (row[x]) {
                xs.push_back(static_cast<float>(x));
                ys.push_back(static_cast<float>(y));
            }
    }
    std::vector<int> counts(static_cast<size_t>(distances));
    int peak = 0;
    for (int n = 0; n < angles; ++n) {
        const float c = static_cast<float>(std::cos(static_cast<double>(n) * theta) * irho);
        const float s = static_cast<float>(std::sin(static_cast<double>(n) * theta) * irho);
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t k = 0; k < xs.size(); ++k) {
            // Two statements: the products are rounded to float before the sum, as there, and
            // not fused into one multiply-add.
            const float along = xs[k] * c;
            const float across = ys[k] * s;
            ++counts[static_cast<size_t>(cvRound(along + across) + offset)];
        }
        peak = std::max(peak, *std::max_element(counts.begin(), counts.end()));
    }
    return peak;
}

std::vector<cv::Vec4i> Bisect(const cv::Mat& image, int maxThreshold, int minThreshold) {
    int lo = minThreshold, hi = maxThreshold; // the answer, if any, lies in [lo, hi]
    std::vector<cv::Vec4i> found = HoughRun(image, lo);
    if (found.empty())
        return found;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        std::vector<cv::Vec4i> lines = HoughRun(image, mid);
        if (lines.empty()) {
            hi = mid - 1;
        } else {
            lo = mid;
            found = std::move(lines);
        }
    }
    return found;
}

} // namespace

// The segments of the probabilistic Hough transform at the highest accumulator threshold,
// from maxThreshold down to minThreshold, that yields any.
//
// Until the transform finds its first line it neither removes points nor changes its random
// order, so a run at threshold T finds a line exactly when the full accumulator of all points
// reaches T somewhere. The highest such T is the accumulator's peak, counted here once; one
// run at the peak gives the segments, and one just above it, which finds nothing unless the
// count went astray, confirms it. Should either run disagree, a binary search over T, with a
// dozen transforms, gives the same threshold and segments as trying every T from the top down.
std::vector<cv::Vec4i> dibdetect::HoughAtHighestThreshold(const cv::Mat& image, int maxThreshold,
                                                          int minThreshold) {
    if (maxThreshold < minThreshold || cv::countNonZero(image) == 0)
        return {};
    const int peak = std::min(AccumulatorPeak(image), maxThreshold);
    if (peak < minThreshold) {
        if (HoughRun(image, minThreshold).empty())
            return {};
    } else {
        std::vector<cv::Vec4i> found = HoughRun(image, peak);
        if (!found.empty() && (peak == maxThreshold || HoughRun(image, peak + 1).empty()))
            return found;
    }
    return Bisect(image, maxThreshold, minThreshold);
}

cv::Mat dibdetect::SpreadPoints(const cv::Mat& image, int most) {
    const int count = cv::countNonZero(image);
    if (count <= most)
        return image;
    // Each point is kept or dropped by a hash of its place: the same picture gives the same
    // points on every click, and no pattern of the picture (bars, a staircase, a diagonal)
    // lines up with which points are kept, as it would with every k-th point or row.
    const auto keep = static_cast<uint32_t>(65536.0 * most / count);
    cv::Mat kept = cv::Mat::zeros(image.size(), CV_8UC1);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* from = image.ptr(y);
        uchar* to = kept.ptr(y);
        for (int x = 0; x < image.cols; ++x) {
            if (!from[x])
                continue;
            uint32_t h =
                static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            h *= 0x297A2D39u;
            h ^= h >> 15;
            if ((h >> 16) < keep)
                to[x] = from[x];
        }
    }
    return kept;
}

extern "C" __attribute__((visibility("default"))) int
DibLinesFind(const unsigned char* pixels, int width, int height, int stride, int dilate,
             int maxThreshold, int minThreshold, int* segments, int capacity) {
    if (!pixels || width <= 0 || height <= 0 || stride < width || capacity < 0 ||
        (capacity > 0 && !segments))
        return -1;
    try {
        // OpenCV only reads the picture; its header takes a non-const pointer.
        const cv::Mat image(height, width, CV_8UC1, const_cast<unsigned char*>(pixels),
                            static_cast<size_t>(stride));
        cv::Mat dilated;
        if (dilate)
            cv::dilate(image, dilated, cv::Mat());
        const cv::Mat points =
            dibdetect::SpreadPoints(dilate ? dilated : image, dibdetect::kMostSearchedPoints);
        const std::vector<cv::Vec4i> found =
            dibdetect::HoughAtHighestThreshold(points, maxThreshold, minThreshold);
        const size_t written = std::min(found.size(), static_cast<size_t>(capacity));
        for (size_t i = 0; i < written; ++i)
            for (int k = 0; k < 4; ++k)
                segments[4 * i + static_cast<size_t>(k)] = found[i][k];
        return static_cast<int>(found.size());
    } catch (...) {
        // No exception crosses into the caller's code (a memory shortage, an OpenCV error).
        return -1;
    }
}
