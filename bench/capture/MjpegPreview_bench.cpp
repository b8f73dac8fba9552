// Tessary's live view of a USB microscope that sends Motion-JPEG at 1600 x 1200 or 1280 x 960:
// the whole path of a frame from the V4L2 buffer to the 640 x 480 preview (decode, frame
// callback, stretch into the memory bitmap, overlays, blit), with the CPU of all threads counted
// per frame shown. The camera is the V4L2 replay of a real microscope's profile (a 5-megapixel
// one for 1600 x 1200, an 8-megapixel one for 1280 x 960), sending one of two pictures (below)
// as fast as frames are taken. Two callbacks take turns: one that takes whole frames only
// (every frame decoded whole, as before frames could come reduced) and the frame callback
// itself, which takes them reduced to the preview's size between stills (1600 x 1200 decoded at
// 800 x 600, 1280 x 960 at 640 x 480).
#include "bench/common/FixedIterations.h"
#include "capture/CaptureWnd.h"
#include "capture/GrabberCallbacks.h"

#include "tests/platform/capture/CameraProfile.h"
#include "tests/platform/capture/FakeV4l2Device.h"
#include "tests/support/MjpegFrame.h"

#include "platform/capture/V4l2Camera.h"
#include "platform/win/window/TestSeams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerIteration = 30;

// The two sizes, each with the profile of a real camera that sends it as Motion-JPEG.
struct Camera {
    LONG width, height;
    const char* profile;
};
constexpr Camera kCameras[] = {{1600, 1200, "uvc-5mp-microscope-mjpeg-yuyv"},
                               {1280, 960, "uvc-8mp-microscope-mjpeg-fast-yuyv-slow"}};

// The two pictures the camera sends. Detail: gradients under a strong per-pixel noise, 552 kB of
// JPEG, where decoding the entropy-coded data (the same at every scale) takes most of the time.
// Sample: a stained sample as a microscope shows it, an evenly lit field falling off towards the
// edges, round cells with darker rims and nuclei, and a sensor's faint noise.
enum class Picture { Detail, Sample };

std::vector<unsigned char> MakeJpeg(Picture picture, LONG width, LONG height) {
    unsigned seed = 1;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    if (picture == Picture::Detail)
        return ms_test::EncodeMjpegFrame(width, height, 85, [&](unsigned y, unsigned char* row) {
            for (unsigned x = 0; x < static_cast<unsigned>(width); ++x) {
                const int noise = static_cast<int>(next() & 15);
                row[x * 3] = static_cast<unsigned char>((x * 255 / width + noise) & 0xff);
                row[x * 3 + 1] = static_cast<unsigned char>((y * 255 / height + noise) & 0xff);
                row[x * 3 + 2] = static_cast<unsigned char>(((x ^ y) & 0x3f) * 3 + noise);
            }
        });
    struct Cell {
        double x, y, r;
    };
    std::vector<Cell> cells;
    for (int i = 0; i < 60; ++i)
        cells.push_back({static_cast<double>(next() % width), static_cast<double>(next() % height),
                         30.0 + static_cast<double>(next() % 40)});
    return ms_test::EncodeMjpegFrame(width, height, 85, [&](unsigned y, unsigned char* row) {
        for (unsigned x = 0; x < static_cast<unsigned>(width); ++x) {
            const double dx = (x - width / 2.0) / width, dy = (y - height / 2.0) / height;
            double light = 225.0 - 120.0 * (dx * dx + dy * dy);
            double r = light, g = light * 0.92, b = light * 0.95;
            for (const Cell& c : cells) {
                const double d = std::hypot(x - c.x, y - c.y) / c.r;
                if (d >= 1.0)
                    continue;
                const double rim = d > 0.85 ? 0.6 : 1.0;
                const bool nucleus = d < 0.3;
                r *= nucleus ? 0.45 : 0.9 * rim;
                g *= nucleus ? 0.3 : 0.65 * rim;
                b *= nucleus ? 0.6 : 0.85 * rim;
            }
            const int noise = static_cast<int>(next() % 5) - 2;
            row[x * 3] = static_cast<unsigned char>(std::clamp(r + noise, 0.0, 255.0));
            row[x * 3 + 1] = static_cast<unsigned char>(std::clamp(g + noise, 0.0, 255.0));
            row[x * 3 + 2] = static_cast<unsigned char>(std::clamp(b + noise, 0.0, 255.0));
        }
    });
}

// Made once for each picture and size: the sample's takes seconds to draw.
const std::vector<unsigned char>& CameraJpeg(Picture picture, const Camera& camera) {
    static std::map<std::pair<int, LONG>, std::vector<unsigned char>> made;
    auto& jpeg = made[{static_cast<int>(picture), camera.width}];
    if (jpeg.empty())
        jpeg = MakeJpeg(picture, camera.width, camera.height);
    return jpeg;
}

// Counts the frames the frame callback got, whole or reduced.
struct FrameCount {
    std::mutex mutex;
    std::condition_variable cv;
    long frames = 0;
    void Add() {
        {
            std::lock_guard lock(mutex);
            ++frames;
        }
        cv.notify_all();
    }
    void WaitFor(long n) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return frames >= n; });
    }
    long Now() {
        std::lock_guard lock(mutex);
        return frames;
    }
};

// Hands whole frames to the frame callback and is nothing more: the grabber sees no extension,
// so every frame is decoded whole.
class WholeFrames : public ISampleGrabberCB {
public:
    explicit WholeFrames(FrameCount& count) : m_count(count) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_ISampleGrabberCB || iid == IID_IUnknown) {
            *out = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    HRESULT BufferCB(double time, BYTE* buffer, long length) override {
        g_frameGrabberCallback.BufferCB(time, buffer, length);
        m_count.Add();
        return S_OK;
    }

protected:
    FrameCount& m_count;
};

// The frame callback as the capture window registers it, counted.
class AsShown : public WholeFrames, public IReducedFrameCB {
public:
    using WholeFrames::WholeFrames;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IReducedFrameCB) {
            *out = static_cast<IReducedFrameCB*>(this);
            return S_OK;
        }
        return WholeFrames::QueryInterface(iid, out);
    }
    SIZE SmallestFrame(SIZE format) override {
        return g_frameGrabberCallback.SmallestFrame(format);
    }
    HRESULT ReducedFrameCB(double time, BYTE* buffer, long length, LONG width, LONG height,
                           SIZE format) override {
        g_frameGrabberCallback.ReducedFrameCB(time, buffer, length, width, height, format);
        m_count.Add();
        return S_OK;
    }
};

// The replayed camera streaming Motion-JPEG at its size into a graph whose frame grabber calls
// `callback`, and the 640 x 480 preview it paints.
struct Rig {
    fs::path root;
    std::unique_ptr<capture_test::FakeV4l2Device> device;
    std::unique_ptr<ms::capture::Backend> source;
    std::shared_ptr<IGraphBuilder> graph;
    CWnd parent;
    CCaptureWnd preview;

    size_t jpegBytes = 0;

    Rig(ISampleGrabberCB& callback, Picture picture, const Camera& camera) {
        root = fs::temp_directory_path() / ("mjpeg-preview-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        device = std::make_unique<capture_test::FakeV4l2Device>(
            capture_test::LoadProfile(capture_test::ProfileFolder(), camera.profile),
            root.string());
        device->SetFramePeriod(std::chrono::milliseconds(1));
        const auto& jpeg = CameraJpeg(picture, camera);
        jpegBytes = jpeg.size();
        device->UseJpeg(camera.width, camera.height, jpeg);
        source = ms::capture::MakeV4l2Source(*device, device->SysRoot(), device->DevRoot());

        parent.CreateEx(0, CWnd::AfxWndClass(), u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                        nullptr, nullptr);
        preview.CreateEx(0, CWnd::AfxWndClass(), u"", WS_CHILD | WS_VISIBLE, 10, 10, 640, 480,
                         parent.m_hWnd, nullptr);
        preview.CreateMemoryDC();
        g_frameGrabberCallback.m_painter = &preview;
        g_frameGrabberCallback.SetFrameSize(camera.width, camera.height);

        auto list = source->ListDevices();
        auto session = list.empty() ? nullptr : source->Open(list.front());
        if (!session || FAILED(session->SetFormat({ms::capture::FourCC('M', 'J', 'P', 'G'),
                                                   camera.width, camera.height, 0})))
            std::abort();
        auto filter = CaptureFilter::Create(std::move(session));
        auto grabber = ISampleGrabber::Create();
        AM_MEDIA_TYPE type{};
        type.majortype = MEDIATYPE_Video;
        type.subtype = MEDIASUBTYPE_RGB24;
        grabber->SetMediaType(&type);
        grabber->SetCallback(&callback, 1);
        graph = std::make_shared<IGraphBuilder>();
        graph->AddFilter(filter, u"Capture");
        graph->AddFilter(grabber, u"StillGrabber");
        if (FAILED(graph->Connect(filter->EnumPins()[0], grabber->EnumPins()[0])) ||
            FAILED(graph->Run()))
            std::abort();
    }
    ~Rig() {
        graph->Stop();
        graph.reset();
        g_frameGrabberCallback.m_painter = nullptr;
        preview.DestroyWindow();
        parent.DestroyWindow();
        source.reset();
        device.reset();
        fs::remove_all(root);
    }
};

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class Callback> void Preview(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ms::EnsureApplication();
    FrameCount count;
    Callback callback(count);
    Rig rig(callback, static_cast<Picture>(state.range(0)), kCameras[state.range(1)]);
    count.WaitFor(5); // the stream runs and the preview has its size
    const long first = count.Now();
    const double cpu = ProcessCpuMs();
    for (auto _ : state)
        count.WaitFor(count.Now() + kFramesPerIteration);
    const long frames = count.Now() - first;
    state.counters["cpu_ms_per_frame"] = (ProcessCpuMs() - cpu) / static_cast<double>(frames);
    state.counters["jpeg_bytes"] = static_cast<double>(rig.jpegBytes);
}

// Every frame decoded whole, as before.
void BM_MjpegPreviewWholeFrames(benchmark::State& state) {
    Preview<WholeFrames>(state);
}
BENCHMARK(BM_MjpegPreviewWholeFrames)
    ->ArgNames({"sample", "camera"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(msbench::FixedIterations(10));

// Frames decoded at the preview's scale.
void BM_MjpegPreviewAsShown(benchmark::State& state) {
    Preview<AsShown>(state);
}
BENCHMARK(BM_MjpegPreviewAsShown)
    ->ArgNames({"sample", "camera"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(msbench::FixedIterations(10));

} // namespace
