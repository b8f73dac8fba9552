// A recording's first frame as the video player reads it before its library starts: at the cost
// of the recording's start however long the recording is, and from an MP4 only; what the reader
// does not decide is left to the library. (What the player says of a file that is no MP4:
// WifiFileCommands_test.)
#include "wifi/FirstFrame.h"
#include "wifi/Mp4FragmentWriter.h"

#include "tests/support/MjpegFrame.h"
#include "tests/support/TestEnvironment.h"

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* Said(wifi::FirstFrame::Found found) {
    switch (found) {
    case wifi::FirstFrame::Found::Frame:
        return "frame";
    case wifi::FirstFrame::Found::NoVideo:
        return "no video";
    case wifi::FirstFrame::Found::Unknown:
        return "unknown";
    }
    return "?";
}

// The bytes this process has read from files and pipes so far (/proc/self/io's rchar).
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// A recording as Wavenor writes it, of `frames` frames 100 ms apart, each a fragment of its own.
fs::path WriteRecording(const std::string& name, int frames) {
    const fs::path path = mstest::Home() / name;
    const std::vector<unsigned char> jpeg = ms_test::EncodeMjpegFrame(
        160, 120, 90, [](unsigned, unsigned char* rgb) { std::fill_n(rgb, 160 * 3, 128); });
    wifi::Mp4FragmentWriter writer;
    EXPECT_TRUE(writer.Open(path.string())) << writer.Error();
    auto at = wifi::Mp4FragmentWriter::Clock::now();
    for (int i = 0; i < frames; ++i, at += 100ms)
        EXPECT_TRUE(writer.Write(jpeg.data(), jpeg.size(), 160, 120, at)) << writer.Error();
    EXPECT_EQ(writer.Close(at), frames);
    return path;
}

// FFmpeg's demuxer would read every fragment's index when the file opens, the whole file of a
// recording of one fragment per frame (an hour's: a second or more, at every Play). Read, the
// file's bytes are counted: those of its start only, however many fragments follow.
TEST(FirstFrameTest, ALongRecordingIsReadAtTheCostOfItsStart) {
    const fs::path recording = WriteRecording("long.mp4", 3000);
    wifi::ReadFirstFrame(WriteRecording("short.mp4", 2).string()); // FFmpeg's libraries load
    const long long before = BytesRead();
    const wifi::FirstFrame first = wifi::ReadFirstFrame(recording.string());
    const long long read = BytesRead() - before;
    ASSERT_GE(before, 0);
    EXPECT_STREQ(Said(first.found), "frame");
    EXPECT_EQ(first.width, 160);
    EXPECT_FALSE(first.only);
    EXPECT_LT(read, static_cast<long long>(fs::file_size(recording) / 10))
        << "of " << fs::file_size(recording);
}

// An MP4 of another codec goes to the library, which decides; the same frames in a container of
// another kind, named as a recording, are no recording.
TEST(FirstFrameTest, AnMp4OfAnotherCodecIsLeftToTheLibraryAndAnotherContainerIsNoVideo) {
    const struct {
        const char* name;
        const char* written; // the name the writer is given, which picks the container
        int fourcc;
        wifi::FirstFrame::Found found;
    } cases[] = {
        {"mpeg4.mp4", "mpeg4.mp4", cv::VideoWriter::fourcc('m', 'p', '4', 'v'),
         wifi::FirstFrame::Found::Unknown},
        {"matroska.mp4", "matroska.mkv", cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
         wifi::FirstFrame::Found::NoVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path written = mstest::Home() / c.written;
        {
            cv::VideoWriter w(written.string(), cv::CAP_FFMPEG, c.fourcc, 10.0, cv::Size(160, 120));
            ASSERT_TRUE(w.isOpened());
            for (int i = 0; i < 5; ++i)
                w.write(cv::Mat(120, 160, CV_8UC3, cv::Scalar(40 * i, 90, 200)));
        }
        const fs::path path = mstest::Home() / c.name;
        if (written != path)
            fs::rename(written, path);
        EXPECT_STREQ(Said(wifi::ReadFirstFrame(path.string()).found), Said(c.found));
    }
}

} // namespace
