// Fitting a frame of another capture size into a recording's 640 x 480 video, as the streaming
// thread does for every such frame beside the preview and the video's encoding: at the camera's
// 30 frames per second the whole frame may take well under 33 ms, the fitting a small part of it.
#include "imaging/PictureFit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_FitPicture(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint8_t> picture(static_cast<size_t>(ms::imaging::Rgb24RowBytes(width) * height));
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>((i * 7 + i / 1920) & 0xff);
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        ms::imaging::FitPicture(picture.data(), width, height, 640, 480, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FitPicture)
    ->Args({1600, 1200})
    ->Args({1280, 1024})
    ->Args({1280, 960})
    ->Args({320, 240})
    ->ArgNames({"width", "height"})
    ->Unit(benchmark::kMillisecond);

} // namespace
