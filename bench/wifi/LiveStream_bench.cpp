// CPU per frame of the live view: the test camera streams 1280 x 1024 motion-JPEG at 30 frames
// a second, the stream's thread decodes each frame at the size shown (640 x 480 area: 640 x 512)
// and hands it to the video area, which paints it with one put. Figures per frame shown: the
// UI thread's CPU (the queued repaint and the painting), the whole process's CPU (reading and
// decoding included), the frames handed over against the frames painted (a live view that
// falls behind paints fewer), the time from a frame's arrival to the end of its paint (whole
// milliseconds), and the same with a recording running (the frames written
// into the fragmented MP4 as they came).
// Against a hostile camera whose one part never ends (with no length, or claiming 2 GB): how
// much the process's memory grows while the stream reads such a part until it ends the
// connection by itself, and how long Stop takes in the middle of one.
//   live_stream_bench [--benchmark_min_time=20]
#include "tests/wifi/TestCameraProcess.h"
#include "wifi/CameraLink.h"
#include "wifi/LibAv.h"
#include "wifi/LiveStream.h"
#include "wifi/LiveVideoWnd.h"

#include "platform/win/window/Application.h"
#include "platform/win/window/WinUser.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The video area as a window of its own that counts its paints.
class CountingVideoWnd : public CLiveVideoWnd {
public:
    unsigned long long paints = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_PAINT)
            ++paints;
        return CLiveVideoWnd::WindowProc(msg, wp, lp);
    }
};

void LiveFrames(benchmark::State& state, bool recording) {
    ms::EnsureApplication();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "live_stream_bench";
    ms::test::TestCameraProcess camera(
        {.lifetime = 600, .width = 1280, .height = 1024, .fps = 30, .folder = folder});
    HWND top = CreateWindowEx(0, u"Static", u"", WS_POPUP | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 640,
                              480, nullptr, nullptr, nullptr, nullptr);
    CountingVideoWnd video;
    video.SubclassWindow(top);
    wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
    stream.SetOutputWindow(top);
    video.SetStream(&stream);
    stream.Start();
    // The stream runs before the measuring starts.
    while (stream.FrameCount() < 10 && stream.Running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (recording) {
        auto writer = std::make_unique<wifi::Mp4FragmentWriter>();
        writer->Open((folder / "bench.mp4").string());
        stream.SetRecorder(std::move(writer));
    }

    unsigned long long frames = 0, paints = 0;
    double uiCpu = 0, processCpu = 0;
    long long delayMs = 0, longestDelayMs = 0;
    for (auto _ : state) {
        const unsigned long long start = stream.FrameCount(), painted = video.paints;
        const double ui0 = ThreadCpuSeconds(), p0 = ProcessCpuSeconds();
        while (stream.FrameCount() == start && stream.Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents); // its paint
        // From the frame's arrival to the end of its paint into the window's surface.
        const long long delay = stream.MillisecondsSinceFrame();
        delayMs += delay;
        longestDelayMs = std::max(longestDelayMs, delay);
        uiCpu += ThreadCpuSeconds() - ui0;
        processCpu += ProcessCpuSeconds() - p0;
        frames += stream.FrameCount() - start;
        paints += video.paints - painted;
    }
    if (!stream.Running())
        state.SkipWithError("the stream ended");
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["arrival_to_paint_ms"] =
        state.iterations() ? static_cast<double>(delayMs) / static_cast<double>(state.iterations())
                           : 0;
    state.counters["longest_arrival_to_paint_ms"] = static_cast<double>(longestDelayMs);
    state.counters["painted"] = static_cast<double>(paints);
    state.counters["ui_ms_per_frame"] = frames ? uiCpu * 1000 / static_cast<double>(frames) : 0;
    state.counters["process_ms_per_frame"] =
        frames ? processCpu * 1000 / static_cast<double>(frames) : 0;

    if (auto writer = stream.TakeRecorder())
        writer->Close();
    video.SetStream(nullptr);
    stream.Stop();
    video.UnsubclassWindow();
    DestroyWindow(top);
    camera.Stop();
}

void BM_LiveFrame1280x1024(benchmark::State& state) {
    LiveFrames(state, false);
}
void BM_LiveFrame1280x1024Recording(benchmark::State& state) {
    LiveFrames(state, true);
}
// The process's resident memory in MB.
double ResidentMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void EndlessPart(benchmark::State& state, const char* mode) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "live_stream_bench_endless";
    ms::test::TestCameraProcess camera({.mode = mode, .lifetime = 600, .folder = folder});
    // FFmpeg's libraries are loaded before: their pages are not the stream's.
    wifi::LoadLibAv();
    double growth = 0, stopMs = 0, longestStopMs = 0;
    bool endedBySize = true;
    for (auto _ : state) {
        // Read until the stream ends the connection by itself; the memory sampled meanwhile.
        const double before = ResidentMb();
        {
            wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
            stream.Start();
            double peak = before;
            while (stream.Running()) {
                peak = std::max(peak, ResidentMb());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            growth = std::max(growth, peak - before);
            endedBySize = endedBySize && stream.Ending() == wifi::LiveStream::End::TooLarge;
        }
        // Stop while such a part is coming.
        wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
        stream.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto t0 = std::chrono::steady_clock::now();
        stream.Stop();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        stopMs += ms;
        longestStopMs = std::max(longestStopMs, ms);
    }
    if (!endedBySize)
        state.SkipWithError("the stream did not end the part at its bound");
    state.counters["rss_growth_mb"] = growth;
    state.counters["stop_ms"] =
        state.iterations() ? stopMs / static_cast<double>(state.iterations()) : 0;
    state.counters["longest_stop_ms"] = longestStopMs;
    camera.Stop();
}

void BM_PartWithoutLength(benchmark::State& state) {
    EndlessPart(state, "endless");
}
void BM_PartClaiming2GB(benchmark::State& state) {
    EndlessPart(state, "huge");
}

BENCHMARK(BM_LiveFrame1280x1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartWithoutLength)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartClaiming2GB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveFrame1280x1024Recording)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
