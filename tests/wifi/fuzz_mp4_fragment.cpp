// The recording of the WiFi camera's frames: any bytes as a run of frames handed to one
// fragmented-MP4 writer, each of a size and an arrival time the input chooses (sizes that change,
// stamps that stand still or go back, bursts and long pauses). Per frame, 4 bytes and then its
// data:
//   [0] bits 0-1: the frame's size: 0 as the frame before, 1 a new one from the next 4 bytes
//       (width and height, 16 bits each, big-endian), 2 the one before turned (height x width),
//       3 the first frame's again;
//   [1..2] its arrival after the frame before, in milliseconds, signed 16 bits;
//   [3] its length (the bytes that follow, as many as remain).
// What the writer says must hold: a frame is taken exactly when it is the first or of the first's
// size (unless the writer failed), Close gives every frame taken, a file without a frame is not
// left, and the fragments' decode times strictly increase.
#include "tests/support/FuzzScratch.h"
#include "wifi/Mp4FragmentWriter.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

unsigned long long BigEndian(const std::string& s, size_t at, size_t n) {
    unsigned long long v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Calls `each(type, begin, end)` for the boxes in [begin, end) of `file`; false when one runs
// past the end.
template <class Each>
bool Boxes(const std::string& file, size_t begin, size_t end, Each each) {
    while (begin + 8 <= end) {
        unsigned long long box = BigEndian(file, begin, 4);
        size_t head = 8;
        if (box == 1) {
            if (begin + 16 > end)
                return false;
            box = BigEndian(file, begin + 8, 8);
            head = 16;
        } else if (box == 0) {
            box = end - begin;
        }
        if (box < head || box > end - begin)
            return false;
        each(file.substr(begin + 4, 4), begin + head, begin + static_cast<size_t>(box));
        begin += static_cast<size_t>(box);
    }
    return true;
}

// The decode times of the file's fragments (each moof's tfdt), in the order they come.
std::vector<unsigned long long> FragmentTimes(const std::string& file) {
    std::vector<unsigned long long> times;
    Boxes(file, 0, file.size(), [&](const std::string& type, size_t b, size_t e) {
        if (type != "moof")
            return;
        Boxes(file, b, e, [&](const std::string& t, size_t b2, size_t e2) {
            if (t != "traf")
                return;
            Boxes(file, b2, e2, [&](const std::string& t3, size_t b3, size_t e3) {
                if (t3 != "tfdt" || e3 - b3 < 8)
                    return;
                const bool wide = file[b3] == 1;
                if (wide && e3 - b3 < 12)
                    return;
                times.push_back(BigEndian(file, b3 + 4, wide ? 8 : 4));
            });
        });
    });
    return times;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Clock = wifi::Mp4FragmentWriter::Clock;
    static const std::string path = mstest::FuzzScratch("mp4", ".mp4");
    wifi::Mp4FragmentWriter writer;
    if (!writer.Open(path))
        std::abort(); // the scratch folder takes files
    Clock::time_point arrival = Clock::time_point{} + std::chrono::hours(1);
    int width = 640, height = 480, firstWidth = 0, firstHeight = 0;
    int taken = 0;
    size_t at = 0;
    for (int frame = 0; frame < 64 && at + 4 <= size; ++frame) {
        const int how = data[at] & 3;
        const auto step = static_cast<int16_t>(data[at + 1] << 8 | data[at + 2]);
        size_t length = data[at + 3];
        at += 4;
        if (how == 1 && at + 4 <= size) {
            width = data[at] << 8 | data[at + 1];
            height = data[at + 2] << 8 | data[at + 3];
            at += 4;
        } else if (how == 2) {
            std::swap(width, height);
        } else if (how == 3 && firstWidth > 0) {
            width = firstWidth;
            height = firstHeight;
        }
        arrival += std::chrono::milliseconds(step);
        length = std::min(length, size - at);
        const bool wasFailed = writer.Failed();
        const bool fits = writer.Takes(width, height);
        const bool ok = writer.Write(data + at, length, width, height, arrival);
        at += length;
        if (ok) {
            Check(!wasFailed && fits && length > 0 && width > 0 && height > 0);
            if (firstWidth == 0) {
                firstWidth = width;
                firstHeight = height;
            }
            Check(width == firstWidth && height == firstHeight);
            ++taken;
        } else if (!writer.Failed()) {
            // Refused without failing: nothing to write, or another size than the first.
            Check(length == 0 || width <= 0 || height <= 0 || !fits);
        }
    }
    const bool failed = writer.Failed();
    const int frames = writer.Close(arrival + std::chrono::milliseconds(40));
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!failed && !writer.Failed())
        Check(frames == taken);
    if (frames == 0) {
        Check(!exists);
    } else {
        std::ifstream in(path, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const std::vector<unsigned long long> times = FragmentTimes(file);
        Check(times.size() == static_cast<size_t>(frames));
        for (size_t i = 1; i < times.size(); ++i)
            Check(times[i] > times[i - 1]);
    }
    std::remove(path.c_str());
    return 0;
}
