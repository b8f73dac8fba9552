// Wavenor's stream engine: the decoding at the size shown, the fragmented MP4 writer judged by
// ffprobe (time stamps, duration, a file cut at a fragment, a writer killed, a full disk), and
// the stream's thread against the test camera (hand-over, recording from the same frames, a
// stop that never hangs, the whole frame only while it is fresh) and against a camera stepped
// frame by frame (every frame painted, in order, by a window that paints late; only the newest
// by one held up long).
#include "platform/capture/JpegScanLimit.h"
#include "tests/support/MjpegFrame.h"
#include "tests/support/ProgressiveJpeg.h"
#include "tests/wifi/Ffprobe.h"
#include "tests/wifi/TestCameraProcess.h"

#include "wifi/CameraLink.h"
#include "wifi/CameraRequest.h"
#include "wifi/LibAv.h"
#include "wifi/LiveStream.h"
#include "wifi/Mp4FragmentWriter.h"
#include "wifi/StreamJpeg.h"
#include "wifi/StreamParts.h"

#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/TestSeams.h"
#include "platform/win/window/WinUser.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MS_SANITIZER_ALLOCATOR 1
#endif
#endif
#if MS_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <numeric>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ms::test::Probe;
using ms::test::ProbeFile;
using ms::test::StrictlyIncreasing;

namespace {

std::vector<unsigned char> TestJpeg(unsigned width, unsigned height, int shade = 0) {
    return ms_test::EncodeMjpegFrame(width, height, 80, [&](unsigned y, unsigned char* rgb) {
        for (unsigned x = 0; x < width; ++x) {
            rgb[x * 3] = static_cast<unsigned char>(x + shade);
            rgb[x * 3 + 1] = static_cast<unsigned char>(y);
            rgb[x * 3 + 2] = static_cast<unsigned char>(shade);
        }
    });
}

// The offsets of the file's top-level "moof" boxes: where its fragments begin.
std::vector<std::streamoff> FragmentStarts(const fs::path& file) {
    std::vector<std::streamoff> starts;
    std::ifstream in(file, std::ios::binary);
    const auto size = static_cast<std::streamoff>(fs::file_size(file));
    for (std::streamoff at = 0; at + 8 <= size;) {
        unsigned char h[8];
        in.seekg(at);
        in.read(reinterpret_cast<char*>(h), 8);
        const std::streamoff box = (std::streamoff{h[0]} << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
        if (std::string(reinterpret_cast<char*>(h) + 4, 4) == "moof")
            starts.push_back(at);
        if (box < 8)
            break;
        at += box;
    }
    return starts;
}

// Writes `count` frames arriving `interval` apart from `start`; the writer stays open.
void WriteFrames(wifi::Mp4FragmentWriter& writer, int count, Clock::duration interval,
                 Clock::time_point start) {
    const std::vector<unsigned char> jpeg = TestJpeg(64, 48);
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(writer.Write(jpeg.data(), jpeg.size(), 64, 48, start + i * interval))
            << writer.Error();
}

} // namespace

TEST(StreamJpegTest, DecodesAtTheSmallestScaleThatCoversTheShownSize) {
    struct Case {
        int width, height, areaWidth, areaHeight, numerator;
    };
    const Case cases[] = {
        {640, 480, 640, 480, 8},   // shown as it is
        {640, 480, 0, 0, 8},       // area unknown: whole
        {640, 480, 1000, 800, 8},  // a larger area: never above the picture
        {640, 480, 320, 240, 4},   // exactly half
        {640, 480, 322, 242, 8},   // a little more than half: fitted 322 x 241, whole
        {1280, 1024, 640, 480, 4}, // fitted 600 x 480: 640 x 512 covers it
        {1280, 1024, 160, 120, 1}, // fitted 150 x 120: 160 x 128
        {1600, 1200, 640, 480, 4}, // 800 x 600 for 640 x 480
        {1280, 1024, 835, 610, 8}, // fitted 762 x 610: whole (5/8 would cost more)
        {1280, 1024, 300, 240, 2}, // fitted 300 x 240: 320 x 256
        {1280, 1024, 400, 300, 4}, // fitted 375 x 300: 3/8 would do, 640 x 512 is cheaper
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight);
        EXPECT_EQ(wifi::ScaleNumerator(c.width, c.height, c.areaWidth, c.areaHeight), c.numerator);
    }

    // The decoder gives the scaled size, the picture's own, and the whole picture on request.
    const std::vector<unsigned char> jpeg = TestJpeg(1280, 1024);
    wifi::JpegFrameDecoder decoder;
    std::vector<BYTE> pixels;
    int w = 0, h = 0, fw = 0, fh = 0;
    ASSERT_TRUE(decoder.DecodeScaled(jpeg.data(), jpeg.size(), 640, 480, pixels, w, h, fw, fh));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 512);
    EXPECT_EQ(fw, 1280);
    EXPECT_EQ(fh, 1024);
    EXPECT_EQ(pixels.size(), 640u * 512u * 4u);
    ASSERT_TRUE(decoder.DecodeWhole(jpeg.data(), jpeg.size(), pixels, w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(pixels.size(), 1280u * 1024u * 3u);
    // A frame cut short is refused, and the decoder goes on with the next.
    EXPECT_FALSE(
        decoder.DecodeScaled(jpeg.data(), jpeg.size() / 2, 640, 480, pixels, w, h, fw, fh));
    EXPECT_TRUE(decoder.DecodeScaled(jpeg.data(), jpeg.size(), 640, 480, pixels, w, h, fw, fh));
}

// A frame's header decides what its decoding may cost: up to the rows a part of the stream
// may take (4096 x 2048 pixels of 4 bytes) the picture is decoded (here into rows for a small
// area, the data then running out), beyond it nothing of its size is allocated, whatever the
// area or a snapshot asks.
TEST(StreamJpegTest, APictureLargerThanAStreamPartIsRefusedFromItsHeader) {
    const std::vector<unsigned char> small = TestJpeg(64, 48);
    auto claiming = [&](unsigned width, unsigned height) {
        std::vector<unsigned char> jpeg = small;
        for (size_t i = 0; i + 8 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
                jpeg[i + 6] = static_cast<unsigned char>(height);
                jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
                jpeg[i + 8] = static_cast<unsigned char>(width);
                return jpeg;
            }
        ADD_FAILURE() << "no start of frame";
        return jpeg;
    };
    wifi::JpegFrameDecoder decoder;
    int w = 0, h = 0, fw = 0, fh = 0;
    std::vector<BYTE> pixels;
    const std::vector<unsigned char> bound = claiming(4096, 2048);
    decoder.DecodeScaled(bound.data(), bound.size(), 512, 256, pixels, w, h, fw, fh);
    EXPECT_EQ(pixels.size(), 512u * 256u * 4u);
    EXPECT_EQ(fw, 4096);

    for (const auto& size : {std::make_pair(4096u, 2049u), std::make_pair(2049u, 4096u),
                             std::make_pair(12000u, 12000u)}) {
        SCOPED_TRACE(::testing::Message() << size.first << "x" << size.second);
        const std::vector<unsigned char> jpeg = claiming(size.first, size.second);
        pixels.clear();
        pixels.shrink_to_fit();
        EXPECT_FALSE(
            decoder.DecodeScaled(jpeg.data(), jpeg.size(), 512, 256, pixels, w, h, fw, fh));
        EXPECT_FALSE(decoder.DecodeScaled(jpeg.data(), jpeg.size(), 0, 0, pixels, w, h, fw, fh));
        EXPECT_FALSE(decoder.DecodeWhole(jpeg.data(), jpeg.size(), pixels, w, h));
        EXPECT_EQ(pixels.capacity(), 0u);
    }
    // The decoder goes on with the next frame.
    EXPECT_TRUE(decoder.DecodeScaled(small.data(), small.size(), 0, 0, pixels, w, h, fw, fh));
    EXPECT_EQ(pixels.size(), 64u * 48u * 4u);
}

// A progressive frame decodes up to the scan bound, again and again with the same decoder; one
// of more scans, as a hostile server may send to hold the stream's thread, is refused, and the
// decoder goes on with the next frame.
TEST(StreamJpegTest, AFrameOfMoreScansThanTheBoundIsRefused) {
    const auto atBound = ms_test::ProgressiveJpeg(64, 48, ms::jpeg::kMaxScans);
    const auto past = ms_test::ProgressiveJpeg(64, 48, ms::jpeg::kMaxScans + 1);
    wifi::JpegFrameDecoder decoder;
    std::vector<BYTE> pixels;
    int w = 0, h = 0, fw = 0, fh = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(
            decoder.DecodeScaled(atBound.data(), atBound.size(), 0, 0, pixels, w, h, fw, fh));
        EXPECT_FALSE(decoder.DecodeScaled(past.data(), past.size(), 0, 0, pixels, w, h, fw, fh));
        EXPECT_FALSE(decoder.DecodeWhole(past.data(), past.size(), pixels, w, h));
    }
    EXPECT_TRUE(decoder.DecodeWhole(atBound.data(), atBound.size(), pixels, w, h));
    EXPECT_EQ(pixels.size(), 64u * 48u * 3u);
}

// The parts of a stream as a camera, a broken network or a hostile server may send them, read
// in reads of one byte, a few bytes and everything at once: the pictures come out whole, what
// belongs to no picture is read past, and nothing larger than the bound is ever kept.
TEST(StreamPartsTest, PicturesComeOutWholeAndNothingBeyondTheBoundIsKept) {
    using R = wifi::StreamParts::Result;
    constexpr size_t kBound = 4096;
    const std::string a = "\xFF\xD8 first \r\n- picture \xFF\xD9";
    const std::string b = "\xFF\xD8 second\xFF\xD9";
    auto part = [](const std::string& head, const std::string& body) {
        return "--frame\r\n" + head + "\r\n" + body + "\r\n";
    };
    auto sized = [&](const std::string& body) {
        return part("Content-Type: image/jpeg\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n",
                    body);
    };
    const std::string noise(kBound / 2, 'x');
    const std::string cut =
        part("Content-Type: image/jpeg\r\nContent-Length: 40\r\n", "\xFF\xD8 cut") + sized(b) +
        sized(b);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> parts;
        R last;
    };
    const Case cases[] = {
        {"stated lengths", sized(a) + sized(b), {a, b}, R::Ended},
        {"no lengths: up to the next boundary",
         part("Content-Type: image/jpeg\r\n", a) + part("content-type: IMAGE/JPEG; q=1\r\n", b) +
             "--frame\r\n",
         {a, b},
         R::Ended},
        {"no type, no line break before the first boundary",
         part("", a) + "--frame\r\n",
         {a},
         R::Ended},
        {"bytes between parts",
         sized(a) + "\x01\x02 junk\r\n" + noise + "\r\n" + sized(b),
         {a, b},
         R::Ended},
        {"another type is read past",
         sized(a) + part("Content-Type: text/plain\r\nContent-Length: 5\r\n", "hello") + sized(b),
         {a, b},
         R::Ended},
        {"a part cut short is handed on as it came, the next one found again",
         cut,
         {cut.substr(cut.find("\r\n\r\n") + 4, 40), b},
         R::Ended},
        {"a length that no camera's picture has",
         sized(a) + part("Content-Type: image/jpeg\r\nContent-Length: 2000000000\r\n", b),
         {a},
         R::TooLarge},
        {"a part without end",
         part("Content-Type: image/jpeg\r\n", std::string(3 * kBound, 'y')),
         {},
         R::TooLarge},
        {"no boundary at all", std::string(3 * kBound, '\n'), {}, R::TooLarge},
        {"a line without end", std::string(3 * kBound, 'z'), {}, R::TooLarge},
        {"the connection ends in a part", sized(a) + sized(b).substr(0, 60), {a}, R::Ended},
    };
    for (const Case& c : cases)
        for (size_t chunk : {size_t{1}, size_t{7}, c.bytes.size()}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", reads of " << chunk);
            size_t at = 0;
            wifi::StreamParts parts(
                [&](BYTE* data, int size) {
                    const size_t n =
                        std::min({chunk, static_cast<size_t>(size), c.bytes.size() - at});
                    std::copy_n(c.bytes.data() + at, n, data);
                    at += n;
                    return static_cast<int>(n);
                },
                kBound);
            std::vector<BYTE> got;
            for (const std::string& expected : c.parts) {
                ASSERT_EQ(parts.Next(got), R::Part);
                EXPECT_EQ(std::string(got.begin(), got.end()), expected);
            }
            EXPECT_EQ(parts.Next(got), c.last);
            EXPECT_LE(got.capacity(), kBound + 64 * 1024);
        }

    // A failing source is handed on with its code.
    wifi::StreamParts failing([](BYTE*, int) { return -5; });
    std::vector<BYTE> got;
    EXPECT_EQ(failing.Next(got), R::Failed);
    EXPECT_EQ(failing.Error(), -5);
}

class Mp4WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = mstest::Home() / "mp4";
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

// Time stamps from the arrival, strictly increasing even for frames in the same tick; the
// duration is the time from the first frame to the stop.
TEST_F(Mp4WriterTest, TimesComeFromTheArrivalAndTheDurationLastsUpToTheStop) {
    const fs::path file = dir_ / "a.mp4";
    wifi::Mp4FragmentWriter writer;
    ASSERT_TRUE(writer.Open(file.string())) << writer.Error();
    const Clock::time_point t0 = Clock::now();
    WriteFrames(writer, 30, 100ms, t0);
    // Two frames in the same instant, then the stop a frame interval after the last.
    const std::vector<unsigned char> jpeg = TestJpeg(64, 48);
    ASSERT_TRUE(writer.Write(jpeg.data(), jpeg.size(), 64, 48, t0 + 3000ms));
    ASSERT_TRUE(writer.Write(jpeg.data(), jpeg.size(), 64, 48, t0 + 3000ms));
    // A frame of another size is refused, and the writer goes on with the first size.
    const std::vector<unsigned char> big = TestJpeg(128, 96);
    EXPECT_FALSE(writer.Takes(128, 96));
    EXPECT_FALSE(writer.Write(big.data(), big.size(), 128, 96, t0 + 3050ms));
    EXPECT_FALSE(writer.Failed());
    EXPECT_TRUE(writer.Takes(64, 48));
    EXPECT_EQ(writer.Close(t0 + 3100ms), 32);

    const Probe p = ProbeFile(file);
    EXPECT_EQ(p.frames, 32) << p.text;
    EXPECT_NEAR(p.duration, 3.1, 0.01) << p.text;
    ASSERT_EQ(p.times.size(), 32u) << p.text;
    EXPECT_DOUBLE_EQ(p.times[0], 0.0);
    EXPECT_NEAR(p.times[29], 2.9, 0.001);
    EXPECT_TRUE(StrictlyIncreasing(p.times)) << p.text;
}

// A file that begins with frames held up on the way and arriving together, then stopped by the
// next frame arriving with them (as at a change of size): given the camera's pace before it, its
// frames keep that pace, so three frames at 10 a second last 0.3 s; without, they last nothing.
TEST_F(Mp4WriterTest, AFileThatBeginsInABurstKeepsTheCamerasPace) {
    const Clock::time_point t0 = Clock::now();
    wifi::FramePace pace;
    for (int i = 0; i < 20; ++i)
        pace.Arrived(t0 + i * 100ms);
    EXPECT_EQ(pace.Usual(), 100ms);
    // The three frames of 2.0, 2.1 and 2.2 s all come at 2.2 s, and so does the next.
    const Clock::time_point burst = t0 + 2200ms;
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "with the pace" : "without");
        const fs::path file = dir_ / (paced ? "paced.mp4" : "unpaced.mp4");
        wifi::Mp4FragmentWriter writer;
        ASSERT_TRUE(writer.Open(file.string()));
        if (paced)
            writer.FollowPace(pace);
        const std::vector<unsigned char> jpeg = TestJpeg(64, 48);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writer.Write(jpeg.data(), jpeg.size(), 64, 48, burst));
        EXPECT_EQ(writer.Close(burst), 3);
        const Probe p = ProbeFile(file);
        EXPECT_EQ(p.frames, 3) << p.text;
        EXPECT_TRUE(StrictlyIncreasing(p.times)) << p.text;
        EXPECT_NEAR(p.duration, writer.Seconds(), 0.001) << p.text;
        if (paced)
            EXPECT_NEAR(writer.Seconds(), 0.3, 0.05) << p.text;
        else
            EXPECT_LT(writer.Seconds(), 0.01) << p.text;
    }
}

// A recording without a frame leaves no file; a file that cannot be created says why.
TEST_F(Mp4WriterTest, NoFrameLeavesNoFileAndAFolderThatIsNoneFailsAtOpen) {
    const fs::path file = dir_ / "empty.mp4";
    wifi::Mp4FragmentWriter writer;
    ASSERT_TRUE(writer.Open(file.string()));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_FALSE(fs::exists(file));

    // A file stands where the folder should be.
    std::ofstream(dir_ / "notafolder") << "x";
    wifi::Mp4FragmentWriter refused;
    EXPECT_FALSE(refused.Open((dir_ / "notafolder" / "b.mp4").string()));
    EXPECT_TRUE(refused.Failed());
    EXPECT_FALSE(refused.Error().empty());
}

// The file cut at any fragment's start plays with the frames before the cut.
TEST_F(Mp4WriterTest, AFileCutAtAFragmentPlaysWithTheFramesBeforeIt) {
    const fs::path file = dir_ / "cut.mp4";
    wifi::Mp4FragmentWriter writer;
    ASSERT_TRUE(writer.Open(file.string()));
    WriteFrames(writer, 12, 100ms, Clock::now());
    ASSERT_EQ(writer.Close(), 12);
    const std::vector<std::streamoff> starts = FragmentStarts(file);
    ASSERT_EQ(starts.size(), 12u);
    for (size_t kept : {1u, 5u, 11u}) {
        SCOPED_TRACE(kept);
        const fs::path cut = dir_ / ("cut" + std::to_string(kept) + ".mp4");
        fs::copy_file(file, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, static_cast<uintmax_t>(starts[kept]));
        const Probe p = ProbeFile(cut);
        EXPECT_EQ(p.frames, static_cast<int>(kept)) << p.text;
        EXPECT_EQ(p.times.size(), kept) << p.text;
        EXPECT_TRUE(StrictlyIncreasing(p.times));
    }
}

// A writer killed in the middle of a recording leaves what it wrote playable.
TEST_F(Mp4WriterTest, AWriterKilledMidRecordingLeavesAPlayableFile) {
    const fs::path file = dir_ / "killed.mp4";
    int written[2];
    ASSERT_EQ(pipe(written), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Frames without end, a byte on the pipe after each one is written.
        close(written[0]);
        wifi::Mp4FragmentWriter writer;
        if (!writer.Open(file.string()))
            _exit(2);
        const std::vector<unsigned char> jpeg = TestJpeg(64, 48);
        const Clock::time_point t0 = Clock::now();
        for (int i = 0;; ++i) {
            if (!writer.Write(jpeg.data(), jpeg.size(), 64, 48, t0 + i * 100ms))
                _exit(3);
            const char one = 1;
            if (write(written[1], &one, 1) != 1)
                _exit(4);
        }
    }
    close(written[1]);
    char byte = 0;
    int frames = 0;
    while (frames < 20 && read(written[0], &byte, 1) == 1)
        ++frames;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(written[0]);
    ASSERT_EQ(frames, 20);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Every frame but the one held back for its duration is in the file.
    const Probe p = ProbeFile(file);
    EXPECT_GE(p.frames, 19) << p.text;
    EXPECT_EQ(p.times.size(), static_cast<size_t>(p.frames)) << p.text;
    EXPECT_TRUE(StrictlyIncreasing(p.times));
}

// A full disk (here a file-size limit: the same failed write) ends the writer; what was
// written stays playable and the reason is kept.
TEST_F(Mp4WriterTest, AFullDiskEndsTheWriterAndWhatWasWrittenPlays) {
    const fs::path file = dir_ / "full.mp4";
    wifi::Mp4FragmentWriter writer;
    ASSERT_TRUE(writer.Open(file.string()));
    const std::vector<unsigned char> jpeg = TestJpeg(64, 48);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 20 * jpeg.size();
    setrlimit(RLIMIT_FSIZE, &small);
    const Clock::time_point t0 = Clock::now();
    int offered = 0;
    while (offered < 1000 && writer.Write(jpeg.data(), jpeg.size(), 64, 48, t0 + offered * 100ms))
        ++offered;
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    ASSERT_LT(offered, 1000);
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.Error().empty());
    EXPECT_FALSE(
        writer.Write(jpeg.data(), jpeg.size(), 64, 48, t0 + 200s)); // nothing after the failure
    const int frames = writer.Close();
    EXPECT_GT(frames, 10);

    const Probe p = ProbeFile(file);
    EXPECT_EQ(p.frames, frames) << p.text;
    EXPECT_TRUE(StrictlyIncreasing(p.times));
}

namespace {

class LiveStreamTest : public ::testing::Test {
protected:
    // Waits for the stream's frame count to pass `count`: an event of the stream's thread.
    static bool FramesReach(const wifi::LiveStream& stream, unsigned long long count) {
        const auto end = Clock::now() + 60s;
        while (stream.FrameCount() < count && stream.Running() && Clock::now() < end)
            std::this_thread::yield();
        return stream.FrameCount() >= count;
    }
};

} // namespace

// The stream hands over frames with their size; the recording holds every frame that came
// while its writer was set, from the same connection; the whole frame is there while fresh.
// The camera sends only the frames the test lets through (its hold), so that the stream's count
// is known when the camera stops sending.
TEST_F(LiveStreamTest, FramesAreHandedOverAndRecordedFromTheSameConnection) {
    ms::test::TestCameraProcess camera(ms::test::TestCameraOptions{.fps = 30});
    ASSERT_TRUE(camera.Ready());
    wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
    unsigned long long sent = 0;
    auto letThrough = [&](int frames) {
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(frames)));
        sent += static_cast<unsigned long long>(frames);
        ASSERT_TRUE(FramesReach(stream, sent));
    };
    ASSERT_TRUE(SendCameraGet(camera.HoldUrl(0)));
    stream.SetShownSize(320, 240);
    stream.Start();
    ASSERT_NO_FATAL_FAILURE(letThrough(3));
    int width = 0, height = 0;
    ASSERT_TRUE(stream.VideoSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    std::vector<BYTE> bgr;
    ASSERT_TRUE(stream.CopyWholeFrame(bgr, width, height, 60000));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(bgr.size(), 640u * 480u * 3u);

    const fs::path file = mstest::Home() / "stream.mp4";
    auto writer = std::make_unique<wifi::Mp4FragmentWriter>();
    ASSERT_TRUE(writer->Open(file.string()));
    const unsigned long long first = stream.FrameCount();
    EXPECT_EQ(stream.SetRecorder(std::move(writer)), nullptr);
    ASSERT_NO_FATAL_FAILURE(letThrough(30));
    writer = stream.TakeRecorder();
    const unsigned long long last = stream.FrameCount();
    ASSERT_NE(writer, nullptr);
    const int frames = writer->Close();
    // Frames counted on either side of the hand-over may fall on either side of it.
    EXPECT_NEAR(frames, static_cast<double>(last - first), 1.0);
    const Probe p = ProbeFile(file);
    EXPECT_EQ(p.frames, frames) << p.text;
    EXPECT_TRUE(StrictlyIncreasing(p.times));
    EXPECT_EQ(camera.StreamRequests(), 1);

    // A camera that stops sending (the hold lets nothing more through): the last frame ages,
    // and is no longer given as fresh.
    while (stream.MillisecondsSinceFrame() < 300)
        std::this_thread::yield();
    EXPECT_EQ(stream.FrameCount(), sent);
    EXPECT_FALSE(stream.CopyWholeFrame(bgr, width, height, 200));
    EXPECT_TRUE(stream.Running());
    stream.Stop(); // returns although the camera holds the connection open
    EXPECT_FALSE(stream.Running());
}

// A frame of another size ends the recording's file; that frame and every one after it wait for
// the next file, however late its writer comes, and begin it: the file of a period of a camera
// that changes its size every 10 frames holds all 10 frames, the first of the new size first. A
// connection that ends while they wait still gives them to the next file, which ends there. The
// camera sends only the frames the test lets through (its hold), so that each change of size
// comes at a known frame and every file's frames are known.
TEST_F(LiveStreamTest, TheNextFileBeginsWithTheFrameThatShowedTheNewSize) {
    ms::test::TestCameraProcess camera(
        ms::test::TestCameraOptions{.mode = "resize", .fps = 30, .resizeEvery = 10});
    ASSERT_TRUE(camera.Ready());
    wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
    // The camera's frames 0-9 are 640 x 480, 10-19 320 x 240, 20-29 640 x 480 again, and so on.
    // Lets `frames` more frames through and waits for them to reach the stream, which records
    // each before it reads the next.
    auto letThrough = [&](int frames) {
        const unsigned long long before = stream.FrameCount();
        ASSERT_TRUE(SendCameraGet(camera.HoldUrl(frames)));
        ASSERT_TRUE(FramesReach(stream, before + static_cast<unsigned long long>(frames)));
    };
    // Each file, set aside at its end, is taken back a few frames late and closed with the
    // frames it holds; the next one follows it.
    std::vector<fs::path> files;
    auto nextFile = [&](bool first) {
        files.push_back(mstest::Home() / ("part" + std::to_string(files.size()) + ".mp4"));
        auto writer = std::make_unique<wifi::Mp4FragmentWriter>();
        ASSERT_TRUE(writer->Open(files.back().string()));
        EXPECT_EQ(first ? stream.SetRecorder(std::move(writer))
                        : stream.ContinueRecorder(std::move(writer)),
                  nullptr);
    };
    auto finish = [&](int frames) {
        wifi::LiveStream::Clock::time_point stop{};
        std::unique_ptr<wifi::Mp4FragmentWriter> writer = stream.TakeEndedRecorder(&stop);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->Close(stop), frames);
    };
    // The recording begins with the stream's first frame.
    ASSERT_TRUE(SendCameraGet(camera.HoldUrl(0)));
    nextFile(true);
    stream.Start();
    // Frames 0-12: the first file ends at frame 10, which waits with 11 and 12 for the next one.
    ASSERT_NO_FATAL_FAILURE(letThrough(13));
    for (const int end : {20, 30}) {
        SCOPED_TRACE(end);
        ASSERT_TRUE(stream.RecorderResized());
        finish(10);
        nextFile(false);
        // Up to two frames after `end`, the first of the next size, which ends this file.
        ASSERT_NO_FATAL_FAILURE(letThrough(10));
    }
    // The camera goes while frames 30-32 wait for their file.
    ASSERT_TRUE(stream.RecorderResized());
    camera.Stop();
    const auto end = Clock::now() + 60s;
    while (stream.Running() && Clock::now() < end)
        std::this_thread::yield();
    ASSERT_FALSE(stream.Running());
    EXPECT_TRUE(stream.RecorderResized());
    finish(10);
    nextFile(false);
    EXPECT_FALSE(stream.RecorderResized());
    finish(3);
    EXPECT_EQ(stream.TakeRecorder(), nullptr);

    ASSERT_EQ(files.size(), 4u);
    const int frames[] = {10, 10, 10, 3};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const Probe p = ProbeFile(files[i]);
        EXPECT_EQ(p.frames, frames[i]) << p.text;
        EXPECT_TRUE(StrictlyIncreasing(p.times)) << p.text;
        EXPECT_EQ(ms::test::DecodeErrors(files[i]), "");
        EXPECT_EQ(ms::test::Run("ffprobe -v error -show_entries stream=width -of csv=p=0 '" +
                                files[i].string() + "'"),
                  i % 2 == 0 ? "640\n" : "320\n");
    }
}

// A camera whose stream carries bytes that belong to no part, parts that are no picture and
// pictures cut short: the pictures between them are handed over, from the one connection.
TEST_F(LiveStreamTest, BrokenPartsAreReadPastOnTheSameConnection) {
    ms::test::TestCameraProcess camera(ms::test::TestCameraOptions{.mode = "broken", .fps = 30});
    ASSERT_TRUE(camera.Ready());
    wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
    stream.Start();
    ASSERT_TRUE(FramesReach(stream, 40));
    EXPECT_TRUE(stream.Running());
    EXPECT_EQ(camera.StreamRequests(), 1);
}

// A connection on which nothing comes any more (a camera out of reach keeps it open) counts as
// lost after kSilence, not before, so that it can be made again: on the stream's silence clock,
// which the test moves.
TEST_F(LiveStreamTest, AConnectionThatFallsSilentCountsAsLost) {
    using wifi::LiveStream;
    ms::test::TestCameraProcess camera("normal");
    ASSERT_TRUE(camera.Ready());
    LiveStream stream(StreamUrl(ReadCameraLink()));
    stream.Start();
    ASSERT_TRUE(FramesReach(stream, 3));
    // From a frame that came on the standing clock on, every wait for the camera begins at the
    // one moment where the clock stands.
    struct StandingClock {
        StandingClock() { LiveStream::UseTestSilenceClock(); }
        ~StandingClock() { LiveStream::UseTestSilenceClock(false); }
    } standing;
    ASSERT_TRUE(FramesReach(stream, stream.FrameCount() + 1));
    camera.Pause();
    // Moved on, the clock is looked at by the waiting stream: once, and a second time unless
    // the first look ended the connection.
    auto advance = [&](LiveStream::Clock::duration by) {
        LiveStream::AdvanceTestSilenceClock(by);
        const unsigned long long looks = LiveStream::SilenceClockLooks();
        const auto end = Clock::now() + 60s;
        while (stream.Running() && LiveStream::SilenceClockLooks() < looks + 2 &&
               Clock::now() < end)
            std::this_thread::yield();
    };
    advance(LiveStream::kSilence - 1ms);
    EXPECT_TRUE(stream.Running());
    advance(1ms);
    // Bytes that were on their way when the camera stopped began a wait later; it ends one
    // silence after that.
    const auto end = Clock::now() + 60s;
    while (stream.Running() && Clock::now() < end)
        advance(LiveStream::kSilence);
    camera.Resume();
    EXPECT_FALSE(stream.Running());
    EXPECT_EQ(stream.Ending(), LiveStream::End::Lost);
    EXPECT_GE(stream.MillisecondsSinceFrame(),
              std::chrono::milliseconds(LiveStream::kSilence).count());
}

// Stopping never waits for the network: a camera that takes the connection and never answers.
TEST_F(LiveStreamTest, StoppingDoesNotWaitForASilentCamera) {
    ms::test::TestCameraProcess camera("silent");
    ASSERT_TRUE(camera.Ready());
    wifi::LiveStream stream(StreamUrl(ReadCameraLink()));
    stream.Start();
    // The camera has taken the request: the stream's thread waits for an answer.
    while (camera.Requests().empty())
        std::this_thread::yield();
    EXPECT_TRUE(stream.Running());
    stream.Stop();
    EXPECT_FALSE(stream.Running());
    EXPECT_EQ(stream.FrameCount(), 0u);
    std::vector<BYTE> bgr;
    int w = 0, h = 0;
    EXPECT_FALSE(stream.CopyWholeFrame(bgr, w, h, 60000));
}

namespace {

// A window that paints the stream's frames and notes each frame it painted for the first time.
wifi::LiveStream* g_paintedStream = nullptr;
std::vector<unsigned long long> g_paintedFrames;

LRESULT PaintingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        if (g_paintedStream && g_paintedStream->PaintFrame(dc, client) &&
            (g_paintedFrames.empty() || g_paintedFrames.back() != g_paintedStream->PaintedFrame()))
            g_paintedFrames.push_back(g_paintedStream->PaintedFrame());
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// A camera the test steps: a motion-JPEG stream over HTTP, as the camera sends it, that sends
// its next frame when told. Frames then come whenever the test holds the UI thread, however
// slowly a sanitizer runs it.
class SteppedCamera {
public:
    SteppedCamera() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listen_ >= 0 && bind(listen_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(listen_, 1) == 0 &&
            getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SteppedCamera() {
        if (client_ >= 0)
            close(client_);
        if (listen_ >= 0)
            close(listen_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Takes the stream's connection and request, and answers with the stream's head.
    bool Accept() {
        return TakeRequest() &&
               Write("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame"
                     "\r\n\r\n");
    }
    // Takes the stream's connection and request; nothing is answered yet.
    bool TakeRequest() {
        client_ = accept(listen_, nullptr, nullptr);
        std::string request;
        char chunk[512];
        while (client_ >= 0 && request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = read(client_, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            request.append(chunk, static_cast<size_t>(got));
        }
        return client_ >= 0;
    }
    bool Send(const std::vector<unsigned char>& jpeg) {
        return Write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                     std::to_string(jpeg.size()) + "\r\n\r\n") &&
               Write(std::string(jpeg.begin(), jpeg.end()) + "\r\n");
    }

    // Bytes as they are; false once the stream closed the connection.
    bool Write(const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t put =
                send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            done += static_cast<size_t>(put);
        }
        return true;
    }

private:
    int listen_ = -1, client_ = -1, port_ = 0;
};

// The stream of a stepped camera shown in such a window, whose UI thread the test holds up.
class PaintedStreamTest : public LiveStreamTest {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = PaintingProc;
            wc.lpszClassName = u"LiveStreamPaintHost";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        window_ = CreateWindowEx(0, u"LiveStreamPaintHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 160,
                                 120, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window_);
        stream_ = std::make_unique<wifi::LiveStream>(camera_.Url());
        g_paintedStream = stream_.get();
        g_paintedFrames.clear();
        stream_->SetOutputWindow(window_);
        stream_->SetShownSize(160, 120);
        stream_->Start();
        ASSERT_TRUE(camera_.Accept());
    }
    void TearDown() override {
        if (stream_)
            stream_->Stop();
        g_paintedStream = nullptr;
        if (window_)
            DestroyWindow(window_);
    }
    // Holds the UI thread while the camera sends `frames` frames, each handed over before the
    // next is sent, then lets it run until it painted the last of them.
    void HoldThenPaint(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(camera_.Send(jpeg_));
            ASSERT_TRUE(FramesReach(*stream_, ++sent_));
        }
        EXPECT_TRUE(ms::test::PumpUntil([&] { return stream_->PaintedFrame() >= sent_; }));
    }

    SteppedCamera camera_;
    const std::vector<unsigned char> jpeg_ = TestJpeg(160, 120);
    unsigned long long sent_ = 0;
    HWND window_ = nullptr;
    std::unique_ptr<wifi::LiveStream> stream_;
};

} // namespace

// A UI thread that comes to paint only after the next frame, or two frames after the one
// waiting for its paint (a busy machine), still paints every frame, in order.
TEST_F(PaintedStreamTest, AWindowThatPaintsLateStillPaintsEveryFrameInOrder) {
    for (int round = 0; round < 6; ++round)
        HoldThenPaint(round < 3 ? 2 : 3);
    std::vector<unsigned long long> all(sent_);
    std::iota(all.begin(), all.end(), 1ull);
    EXPECT_EQ(g_paintedFrames, all);
}

// A window held up for many frames is not shown them all afterwards: the oldest were dropped,
// so the delay stays within the queue's length, and the newest come in order. Afterwards it
// paints every frame again.
TEST_F(PaintedStreamTest, AWindowHeldUpLongShowsOnlyTheNewestFrames) {
    static_assert(wifi::LiveStream::kQueuedFrames == 3);
    HoldThenPaint(1);
    HoldThenPaint(8); // frames 2 to 9: the last three are shown
    HoldThenPaint(3);
    EXPECT_EQ(g_paintedFrames, (std::vector<unsigned long long>{1, 7, 8, 9, 10, 11, 12}));
}

namespace {

// The heap's bytes in use, as the allocator counts them (the sanitizers' allocators their own).
size_t HeapInUse() {
#if MS_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

constexpr size_t kMB = size_t{1} << 20;

// What the camera sent of a part that runs on (after `head`, megabytes until the stream closed
// the connection or far beyond the bound) and how much the heap grew meanwhile at its peak.
struct Flood {
    bool headSent = false;
    size_t sent = 0, growth = 0;
};

Flood FloodPart(SteppedCamera& camera, const char* head) {
    Flood flood;
    const size_t before = HeapInUse();
    size_t peak = before;
    flood.headSent = camera.Write(head);
    if (!flood.headSent)
        return flood;
    const std::string chunk(kMB, '\x55');
    while (flood.sent < 256 * kMB && camera.Write(chunk)) {
        flood.sent += kMB;
        peak = std::max(peak, HeapInUse());
    }
    flood.growth = peak - before;
    return flood;
}

} // namespace

// A part that never ends, without a length or claiming one that no picture has: the stream
// keeps no more of it than the bound, ends the connection by itself and says why.
TEST_F(PaintedStreamTest, APartWithoutEndIsBoundedAndEndsTheConnection) {
    HoldThenPaint(1);
    const Flood flood = FloodPart(camera_, "--frame\r\nContent-Type: image/jpeg\r\n\r\n");
    ASSERT_TRUE(flood.headSent);
    ASSERT_TRUE(FramesReach(*stream_, 2) || !stream_->Running());
    EXPECT_EQ(stream_->Ending(), wifi::LiveStream::End::TooLarge);
    EXPECT_LT(flood.sent, 256 * kMB);
    EXPECT_LT(flood.growth, 64 * kMB) << flood.growth;
    EXPECT_EQ(stream_->FrameCount(), 1u);
}

TEST_F(PaintedStreamTest, APartClaimingMoreThanAnyPictureEndsTheConnectionUnread) {
    HoldThenPaint(1);
    const Flood flood = FloodPart(
        camera_, "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 2000000000\r\n\r\n");
    ASSERT_TRUE(flood.headSent);
    ASSERT_TRUE(FramesReach(*stream_, 2) || !stream_->Running());
    EXPECT_EQ(stream_->Ending(), wifi::LiveStream::End::TooLarge);
    EXPECT_LT(flood.sent, 64 * kMB); // what the connection's buffers took before it closed
    EXPECT_LT(flood.growth, 64 * kMB) << flood.growth;
}

// Stop while a part is still coming (its read waits for the rest) returns, and the part is let
// go.
TEST_F(PaintedStreamTest, StopInterruptsAPartStillComing) {
    HoldThenPaint(1);
    ASSERT_TRUE(camera_.Write("--frame\r\nContent-Type: image/jpeg\r\n\r\n"));
    const std::string chunk(kMB, '\x55');
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(camera_.Write(chunk));
    stream_->Stop();
    EXPECT_FALSE(stream_->Running());
    EXPECT_EQ(stream_->Ending(), wifi::LiveStream::End::Stopped);
    EXPECT_EQ(stream_->FrameCount(), 1u);
}

namespace {

// FFmpeg's log lines of the HTTP answers, as the stream's thread logs them, kept while the
// object lives.
class HttpLog {
public:
    HttpLog() {
        wifi::HttpErrorLine::logForTests = [this](int, const std::string& line) {
            if (line.rfind("HTTP ", 0) == 0) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
        };
    }
    ~HttpLog() { wifi::HttpErrorLine::logForTests = nullptr; }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace

// The camera's status line, whatever it holds, is shown and logged by what it says: a valid
// code with its reason, printable and cut to 64 characters; a code that is not three digits
// from 100 to 599 (which FFmpeg reads as any int: 4294967796 as 500, 5000 as a success) as an
// answer that is no valid HTTP, with the line as it came, cut and printable.
TEST_F(LiveStreamTest, TheCamerasStatusLineIsShownAndLoggedCutAndPrintable) {
    using End = wifi::LiveStream::End;
    const std::string overlong = "HTTP/1.1 500 Busy\b\b\x7f now " + std::string(10000, 'x');
    const std::string x51(51, 'x');
    struct Case {
        std::string line;
        End end;
        std::string shown; // EndStatus
        std::string logged;
    };
    for (const Case& c : {
             Case{"HTTP/1.1 500 Internal Server Error", End::Refused, "500 Internal Server Error",
                  "HTTP error 500 Internal Server Error\n"},
             Case{"HTTP/1.0 404", End::Refused, "404", "HTTP error 404\n"},
             Case{overlong, End::Refused, "500 Busy now " + x51,
                  "HTTP error 500 Busy now " + x51 + "\n"},
             Case{"HTTP/1.1 4294967796 Internal Server Error", End::NotHttp,
                  "HTTP/1.1 4294967796 Internal Server Error",
                  "HTTP answer not valid: HTTP/1.1 4294967796 Internal Server Error\n"},
             Case{"HTTP/1.1 99 Early", End::NotHttp, "HTTP/1.1 99 Early",
                  "HTTP answer not valid: HTTP/1.1 99 Early\n"},
             Case{"HTTP/1.1 600 Late", End::NotHttp, "HTTP/1.1 600 Late",
                  "HTTP answer not valid: HTTP/1.1 600 Late\n"},
             Case{"HTTP/1.1 5000 Many", End::NotHttp, "HTTP/1.1 5000 Many",
                  "HTTP answer not valid: HTTP/1.1 5000 Many\n"},
             Case{"HTTP/1.1 +500 Signed", End::NotHttp, "HTTP/1.1 +500 Signed",
                  "HTTP answer not valid: HTTP/1.1 +500 Signed\n"},
             Case{"\x01\x02<html>junk\x7f", End::NotHttp, "<html>junk",
                  "HTTP answer not valid: <html>junk\n"},
             Case{"HTTP/1.1 4294967796 " + std::string(100, '\b') + std::string(5000, 'y'),
                  End::NotHttp, "HTTP/1.1 4294967796 " + std::string(44, 'y'),
                  "HTTP answer not valid: HTTP/1.1 4294967796 " + std::string(44, 'y') + "\n"},
         }) {
        SCOPED_TRACE(c.line.substr(0, 40));
        HttpLog log;
        SteppedCamera camera;
        wifi::LiveStream stream(camera.Url());
        stream.Start();
        ASSERT_TRUE(camera.TakeRequest());
        camera.Write(c.line + "\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\n"
                              "refused");
        ASSERT_FALSE(FramesReach(stream, 1));
        EXPECT_EQ(stream.Ending(), c.end);
        EXPECT_EQ(stream.EndStatus(), c.shown);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.logged});
    }
}
