// Recordings for the player's tests. WriteRecording: 40.0 s of Motion-JPEG at 4 frames a
// second written by another program's writer (OpenCV's), small so that it is quick to write
// and read, each frame a colour of its own. SpoilFrames makes frames of a recording unreadable,
// with random bytes or a picture of its caller's.
#pragma once

#include "imaging/AviWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

inline void WriteRecording(const std::string& path) {
    cv::VideoWriter w(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 4.0, cv::Size(32, 24));
    ASSERT_TRUE(w.isOpened());
    for (int i = 0; i < 160; ++i)
        w.write(cv::Mat(24, 32, CV_8UC3, cv::Scalar(i, 255 - i, 80)));
}

// A recording whose writer was killed after `frames` frames of 32x24 Motion-JPEG at 4 frames a
// second: its header still declares no frame, it has no index, and the last `cut` bytes are
// gone (a kill in the middle of a write). Made by copying what our writer has put on disk
// before it finished the file.
inline void WriteKilledRecording(const std::string& path, int frames, int cut) {
    namespace fs = std::filesystem;
    const std::string scratch = path + ".writing";
    ms::avi::AviWriter writer;
    ms::avi::AviWriter::Format format;
    format.width = 32;
    format.height = 24;
    format.framesPerSecond = 4;
    format.codec = ms::avi::AviWriter::Codec::Mjpeg;
    ASSERT_TRUE(writer.Open(scratch, format));
    std::vector<uint8_t> bits(96 * 24);
    for (int i = 0; i < frames; ++i) {
        for (size_t p = 0; p < bits.size(); p += 3) {
            bits[p] = static_cast<uint8_t>(i);
            bits[p + 1] = static_cast<uint8_t>(255 - i);
            bits[p + 2] = 80;
        }
        ASSERT_TRUE(writer.WriteFrame(bits.data(), static_cast<long>(bits.size()), 96));
    }
    fs::copy_file(scratch, path, fs::copy_options::overwrite_existing);
    writer.Close();
    fs::remove(scratch);
    fs::resize_file(path, fs::file_size(path) - static_cast<uintmax_t>(cut));
}

// Overwrites the payload of the recording's frames `frames` (counted from 0 in the movi list)
// with random bytes, no JPEG at all, or, given a `picture`, replaces it by that (the chunk, the
// movi list and the file take its size). Their chunk ids stay, so the file still lists every
// frame.
inline void SpoilFrames(const std::string& path, const std::set<long>& frames,
                        const std::vector<uint8_t>& picture = {}) {
    std::vector<char> file(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary)
        .read(file.data(), static_cast<std::streamsize>(file.size()));
    auto sizeAt = [&](size_t at) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4); // little-endian, as the machine
        return static_cast<size_t>(size);
    };
    auto grow = [&](std::vector<char>& bytes, size_t at, size_t by) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        size += static_cast<uint32_t>(by);
        std::memcpy(bytes.data() + at + 4, &size, 4);
    };
    std::mt19937 random(7);
    std::vector<char> out; // the file with the pictures put in, up to `copied`
    size_t copied = 0;
    long frame = 0, spoiled = 0;
    for (size_t at = 12; at + 12 <= file.size(); at += 8 + sizeAt(at) + (sizeAt(at) & 1)) {
        if (std::memcmp(&file[at], "LIST", 4) != 0 || std::memcmp(&file[at + 8], "movi", 4) != 0)
            continue;
        const size_t end = std::min(file.size(), at + 8 + sizeAt(at));
        for (size_t c = at + 12; c + 8 <= end; c += 8 + sizeAt(c) + (sizeAt(c) & 1)) {
            const bool video = file[c + 2] == 'd' && (file[c + 3] == 'c' || file[c + 3] == 'b');
            if (!video || !frames.count(frame++))
                continue;
            ASSERT_LE(c + 8 + sizeAt(c), end);
            ++spoiled;
            if (picture.empty()) {
                for (size_t b = c + 8; b < c + 8 + sizeAt(c); ++b)
                    file[b] = static_cast<char>(random());
                continue;
            }
            out.insert(out.end(), file.begin() + static_cast<long>(copied),
                       file.begin() + static_cast<long>(c + 4));
            const auto size = static_cast<uint32_t>(picture.size());
            out.insert(out.end(), reinterpret_cast<const char*>(&size),
                       reinterpret_cast<const char*>(&size) + 4);
            out.insert(out.end(), picture.begin(), picture.end());
            if (picture.size() & 1)
                out.push_back(0);
            copied = c + 8 + sizeAt(c) + (sizeAt(c) & 1);
        }
        if (!picture.empty()) {
            out.insert(out.end(), file.begin() + static_cast<long>(copied), file.end());
            const size_t by = out.size() - file.size(); // modulo 2^32: a shrink too
            grow(out, at, by);
            grow(out, 0, by);
            file = std::move(out);
        }
        break;
    }
    ASSERT_EQ(spoiled, static_cast<long>(frames.size()));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(file.data(), static_cast<std::streamsize>(file.size()));
}
