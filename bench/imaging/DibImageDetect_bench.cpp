// The detection methods that run on the UI thread on every click of an automatic tool: the
// straight edge in a dragged section and the snap of a click to the nearest edge. The picture
// is a 1280 x 960 frame (a capture size of the microscope) with a slanted edge and noise, or a
// 1600 x 1200 one of textured ground, where the outline of the noise is half the pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "imaging/DibImage.h"

namespace {

constexpr int kWidth = 1280, kHeight = 960;

CDibImage& NoisyEdge() {
    static CDibImage* image = [] {
        auto* p = new CDibImage(kWidth, kHeight, 24, 0);
        unsigned seed = 4711;
        for (int stored = 0; stored < kHeight; ++stored) {
            const int y = kHeight - 1 - stored;
            BYTE* row = p->GetBits(static_cast<DWORD>(stored));
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) % 41) - 20;
                // Dark left of a slightly slanted edge near x = 640, bright right of it.
                const int level = (x * 10 < 6400 + (y - 480)) ? 60 : 190;
                const BYTE v = static_cast<BYTE>(std::clamp(level + noise, 0, 255));
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
        return p;
    }();
    return *image;
}

void BM_DetectLineInSection400(benchmark::State& state) {
    CDibImage& img = NoisyEdge();
    POINT a{}, b{};
    for (auto _ : state) {
        if (!img.DetectLineInSection(440, 280, 839, 679, 3, &a, &b)) {
            state.SkipWithError("no edge found");
            break;
        }
    }
}
BENCHMARK(BM_DetectLineInSection400)->Unit(benchmark::kMillisecond);

// Gray 128 under Gaussian noise of sigma 20 over 1600 x 1200; with `edge`, a faint upright edge
// at x = 800, 20 levels darker left of it and 20 brighter right of it.
CDibImage TexturedGround(bool edge) {
    constexpr int w = 1600, h = 1200;
    CDibImage p(w, h, 24, 0);
    std::mt19937 random(edge ? 17 : 4);
    const auto uniform = [&random] { return (random() + 0.5) / 4294967296.0; };
    for (int stored = 0; stored < h; ++stored) {
        BYTE* row = p.GetBits(static_cast<DWORD>(stored));
        for (int x = 0; x < w; ++x) {
            const double gauss =
                std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
            const double level = 128.0 + (edge ? (x < 800 ? -20.0 : 20.0) : 0.0) + 20.0 * gauss;
            const BYTE v = static_cast<BYTE>(std::clamp(std::lround(level), 0L, 255L));
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return p;
}

// A click's section on textured ground, centred on the picture, as the drag's box: 138 x 1000
// (a nearly upright drag, its band the middle half of the columns), 1000 x 750 and 1500 x 1100
// (diagonal drags). Whether an edge is found does not matter here, only what the click costs.
void BM_DetectLineOnTexturedGround(benchmark::State& state) {
    static CDibImage* const plain = new CDibImage(TexturedGround(false));
    static CDibImage* const faintEdge = new CDibImage(TexturedGround(true));
    CDibImage& img = state.range(0) ? *faintEdge : *plain;
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const int x1 = 800 - w / 2, y1 = 600 - h / 2;
    const int band = w < 200 ? 3 : 1;
    POINT a{}, b{};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            img.DetectLineInSection(x1, y1, x1 + w - 1, y1 + h - 1, band, &a, &b));
}
BENCHMARK(BM_DetectLineOnTexturedGround)
    ->ArgNames({"edge", "w", "h"})
    ->ArgsProduct({{0, 1}, {138}, {1000}})
    ->Args({0, 1000, 750})
    ->Args({1, 1000, 750})
    ->Args({0, 1500, 1100})
    ->Args({1, 1500, 1100})
    ->Unit(benchmark::kMillisecond);

void BM_FindEdgePointNearRadius20(benchmark::State& state) {
    CDibImage& img = NoisyEdge();
    POINT p{};
    for (auto _ : state) {
        if (!img.FindEdgePointNear(630, 480, 0, 0, &p, 20)) {
            state.SkipWithError("no edge found");
            break;
        }
    }
}
BENCHMARK(BM_FindEdgePointNearRadius20)->Unit(benchmark::kMicrosecond);

} // namespace
