// Whether Wavenor's recordings keep the camera's time: the test camera streams 640 x 480
// motion-JPEG at 10 and at 30 frames a second, the live stream records it into a fragmented MP4
// for three seconds, and the file's length and frames are set against those three seconds at
// the camera's rate. The frames are stamped with their arrival, a burst spaced out at the
// camera's pace; a machine too busy to keep up shows here as a file shorter or longer than the
// time recorded, or with fewer frames than the camera sent. (The tests count a recording's
// frames exactly instead, letting the camera send only what they allow.)
//   recording_bench [--benchmark_min_time=20]
#include "bench/common/FixedIterations.h"
#include "tests/wifi/TestCameraProcess.h"
#include "wifi/CameraLink.h"
#include "wifi/LiveStream.h"
#include "wifi/Mp4FragmentWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kRecorded = 3s;

void BM_RecordingAtTheCamerasRate(benchmark::State& state) {
    const double fps = static_cast<double>(state.range(0));
    // A folder of this run's own: another run of the benchmarks may be under way.
    std::string made = (std::filesystem::temp_directory_path() / "recording_bench-XXXXXX").string();
    if (!mkdtemp(made.data())) {
        state.SkipWithError("no folder for the recording");
        return;
    }
    const std::filesystem::path folder = made;
    ms::test::TestCameraProcess camera({.lifetime = 600, .fps = fps, .folder = folder});
    wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
    stream.Start();
    // The stream runs before the first recording starts, as a recording follows Preview.
    while (stream.FrameCount() < 10 && stream.Running())
        std::this_thread::sleep_for(10ms);
    double fileSeconds = 0, frames = 0, shortest = 1e9, longest = 0;
    for (auto _ : state) {
        auto writer = std::make_unique<wifi::Mp4FragmentWriter>();
        if (!writer->Open((folder / "bench.mp4").string())) {
            state.SkipWithError("the recording's file could not be created");
            break;
        }
        stream.SetRecorder(std::move(writer));
        std::this_thread::sleep_for(kRecorded);
        writer = stream.TakeRecorder();
        if (!writer) {
            state.SkipWithError("the recording was set aside");
            break;
        }
        frames += writer->Close();
        const double seconds = writer->Seconds();
        fileSeconds += seconds;
        shortest = std::min(shortest, seconds);
        longest = std::max(longest, seconds);
    }
    if (!stream.Running())
        state.SkipWithError("the stream ended");
    stream.Stop();
    camera.Stop();
    std::filesystem::remove_all(folder);
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double recorded = std::chrono::duration<double>(kRecorded).count();
    state.counters["recorded_s"] = recorded;
    state.counters["file_s"] = fileSeconds / n;
    state.counters["shortest_file_s"] = shortest;
    state.counters["longest_file_s"] = longest;
    state.counters["camera_frames"] = recorded * fps;
    state.counters["file_frames"] = frames / n;
    state.counters["file_fps"] = fileSeconds > 0 ? frames / fileSeconds : 0;
}

BENCHMARK(BM_RecordingAtTheCamerasRate)
    ->Arg(10)
    ->Arg(30)
    ->Iterations(msbench::FixedIterations(5))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
