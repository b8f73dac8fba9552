// The AVI writer and reader of the recordings together: frames come back as written in both
// formats (exactly when uncompressed), the file is what AVI 1.0 readers expect (header counts
// and an idx1 entry per frame), and damaged sizes and offsets are survived: a size that runs
// past the file counts as "up to the end", a frame cut short is not offered, what cannot be a
// chunk ends the walk.
#include "imaging/AviJpeg.h"
#include "imaging/AviReader.h"
#include "imaging/AviWriter.h"
#include "platform/capture/JpegScanLimit.h"
#include "tests/support/ProgressiveJpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ms::avi::AviReader;
using ms::avi::AviWriter;

constexpr int kW = 6, kH = 4;
constexpr long kStride = 20; // 6 * 3 = 18, padded to 4

// A bottom-up frame whose every pixel tells its frame, row and column.
std::vector<uint8_t> Frame(int n) {
    std::vector<uint8_t> f(kStride * kH, 0xEE);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &f[static_cast<size_t>(y * kStride + x * 3)];
            p[0] = static_cast<uint8_t>(n * 40);
            p[1] = static_cast<uint8_t>(y * 60);
            p[2] = static_cast<uint8_t>(x * 40);
        }
    return f;
}

std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
uint32_t At32(const std::vector<uint8_t>& b, size_t i) {
    uint32_t v = 0;
    std::memcpy(&v, &b[i], 4);
    return v;
}
void Put32(std::vector<uint8_t>& b, size_t i, uint32_t v) {
    std::memcpy(&b[i], &v, 4);
}

class AviFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("avi-file-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        AviWriter::SetTestDiskSpace(-1);
        fs::remove_all(dir_);
    }
    // Reads the file `bytes` from memory and from disk alike, asking for `wanted` frames: it
    // lists `frames` of them, each decoded to its own picture (Frame), and no more; when the
    // file holds only `pictures` of them (0: all), the frames after those repeat the last one.
    void ExpectFramesRead(const std::vector<uint8_t>& bytes, long wanted, long frames,
                          long pictures = 0) {
        const fs::path path = dir_ / "read.avi";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        for (const bool fromDisk : {false, true}) {
            SCOPED_TRACE(fromDisk ? "from disk" : "from memory");
            AviReader r;
            ASSERT_TRUE(fromDisk ? r.Open(path.string(), wanted)
                                 : r.OpenMemory(bytes.data(), bytes.size(), wanted))
                << r.Error();
            EXPECT_EQ(r.Frames(), frames);
            std::vector<uint8_t> bgr;
            int w = 0, h = 0;
            for (long i = 0; i < frames; ++i) {
                ASSERT_TRUE(r.ReadFrame(i, bgr, &w, &h)) << i;
                ASSERT_EQ(bgr.size(), size_t{kW * kH * 3}) << i;
                EXPECT_EQ(bgr[0], (pictures ? std::min(i, pictures - 1) : i) * 40) << i;
                EXPECT_EQ(bgr.back(), (kW - 1) * 40) << i;
            }
            EXPECT_FALSE(r.ReadFrame(frames, bgr, &w, &h));
        }
    }
    fs::path Write(AviWriter::Codec codec, int frames, int repeats = 0) {
        const fs::path path = dir_ / (codec == AviWriter::Codec::Mjpeg ? "m.avi" : "d.avi");
        AviWriter w;
        AviWriter::Format f;
        f.width = kW;
        f.height = kH;
        f.codec = codec;
        f.jpegQuality = 100;
        EXPECT_TRUE(w.Open(path.string(), f));
        for (int i = 0; i < frames; ++i) {
            const auto bits = Frame(i);
            EXPECT_TRUE(w.WriteFrame(bits.data(), static_cast<long>(bits.size()), kStride));
        }
        for (int i = 0; i < repeats; ++i)
            EXPECT_TRUE(w.RepeatFrame());
        EXPECT_TRUE(w.Close());
        return path;
    }
    fs::path dir_;
};

TEST_F(AviFileTest, FramesComeBackAsWrittenAndTheHeaderCountsThem) {
    for (const auto codec : {AviWriter::Codec::Dib24, AviWriter::Codec::Mjpeg}) {
        const bool mjpeg = codec == AviWriter::Codec::Mjpeg;
        SCOPED_TRACE(mjpeg);
        const fs::path path = Write(codec, 3, 1);
        const auto file = Bytes(path);
        EXPECT_EQ(At32(file, 4), file.size() - 8);         // RIFF size
        EXPECT_EQ(At32(file, 48), 4u);                     // avih total frames
        EXPECT_EQ(At32(file, 140), 4u);                    // strh length
        EXPECT_EQ(At32(file, 132) / At32(file, 128), 15u); // rate / scale
        const size_t idx1 = file.size() - 8 - 4 * 16;
        EXPECT_EQ(std::memcmp(&file[idx1], "idx1", 4), 0);
        EXPECT_EQ(std::memcmp(&file[idx1 + 8], mjpeg ? "00dc" : "00db", 4), 0);

        AviReader r;
        ASSERT_TRUE(r.Open(path.string())) << r.Error();
        EXPECT_EQ(r.Frames(), 4);
        EXPECT_EQ(r.DeclaredFrames(), 4);
        EXPECT_DOUBLE_EQ(r.FramesPerSecond(), 15.0);
        EXPECT_EQ(r.IsMotionJpeg(), mjpeg);
        for (int i = 0; i < 4; ++i) {
            std::vector<uint8_t> bgr;
            int w = 0, h = 0;
            ASSERT_TRUE(r.ReadFrame(i, bgr, &w, &h));
            ASSERT_EQ(w, kW);
            ASSERT_EQ(h, kH);
            const int n = i < 3 ? i : 2; // the repeat shows the last frame
            // Top-down rows: the first row read is the last one written. Motion-JPEG is lossy
            // on so small a picture: its means are compared.
            double blue = 0, topGreen = 0, bottomGreen = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint8_t* p = &bgr[static_cast<size_t>((y * kW + x) * 3)];
                    if (!mjpeg) {
                        EXPECT_EQ(p[0], n * 40);
                        EXPECT_EQ(p[1], (kH - 1 - y) * 60);
                        EXPECT_EQ(p[2], x * 40);
                    }
                    blue += p[0];
                    topGreen += y == 0 ? p[1] : 0;
                    bottomGreen += y == kH - 1 ? p[1] : 0;
                }
            EXPECT_NEAR(blue / (kW * kH), n * 40, 8);
            EXPECT_NEAR(topGreen / kW, (kH - 1) * 60, 30);
            EXPECT_NEAR(bottomGreen / kW, 0, 30);
        }
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        EXPECT_FALSE(r.ReadFrame(4, bgr, &w, &h));
        EXPECT_FALSE(r.ReadFrame(-1, bgr, &w, &h));
    }
}

// A Motion-JPEG frame that is a progressive picture decodes up to the scan bound; one of more
// scans is a frame that cannot be read.
TEST_F(AviFileTest, AFrameOfMoreScansThanTheBoundIsUnreadable) {
    const struct {
        int scans;
        bool decodes;
    } cases[] = {
        {10, true},
        {ms::jpeg::kMaxScans, true},
        {ms::jpeg::kMaxScans + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scans);
        const auto jpeg = ms_test::ProgressiveJpeg(24, 16, c.scans);
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        EXPECT_EQ(
            ms::avi::DecodeJpegFrame(jpeg.data(), jpeg.size(), AviReader::kMaxSide, bgr, &w, &h),
            c.decodes);
        if (c.decodes)
            EXPECT_EQ(bgr.size(), size_t{24 * 16 * 3});
    }
}

// Damage at the places a reader trusts: each case is survived (read from memory exactly as
// long as the bytes, so any read past them is caught) with the frames that are whole.
TEST_F(AviFileTest, DamagedSizesAndOffsetsAreSurvived) {
    const auto good = Bytes(Write(AviWriter::Codec::Dib24, 3));
    const size_t frameChunk = 8 + kStride * kH;
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        size_t keep; // bytes kept (0: all)
        bool opens;
        long frames;
    } cases[] = {
        {"RIFF size past the end", 4, 0xFFFFFFF0, 0, true, 3},
        {"RIFF size zero", 4, 0, 0, true, 3},
        {"movi size past the end", 216, 0xFFFFFFF0, 0, true, 3},
        {"movi size zero, no index", 216, 0, 224 + 3 * frameChunk, true, 3},
        {"a frame's size past the end", 224 + 4, 0x7FFFFFFF, 0, true, 0},
        {"the second frame's size runs into the index", 224 + frameChunk + 4, 200, 0, true, 1},
        {"the last frame cut short", 4, 0, 224 + 3 * frameChunk - 1, true, 2},
        {"hdrl size past the end", 16, 0xFFFFFFF0, 0, true, 0}, // the movi list is in it
        {"strl size past hdrl", 92, 0x00FFFFFF, 0, false, 0},
        {"width zero", 176, 0, 0, false, 0},
        {"height of INT_MIN", 180, 0x80000000, 0, false, 0},
        {"width past the largest", 176, 100000, 0, false, 0},
        {"16-bit frames", 184, 0x00100001, 0, false, 0},
        {"no frame rate", 132, 0, 0, false, 0}, // rate zero, and the avih rate too
        {"header cut short", 0, 0, 100, false, 0},
        {"nothing", 0, 0, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        if (c.at || c.value)
            Put32(bytes, c.at, c.value);
        if (std::string(c.what) == "no frame rate")
            Put32(bytes, 32, 0);
        if (c.keep)
            bytes.resize(c.keep);
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        AviReader r;
        ASSERT_EQ(r.OpenMemory(exact.data(), exact.size()), c.opens) << r.Error();
        if (!c.opens) {
            EXPECT_FALSE(r.Error().empty());
            continue;
        }
        EXPECT_EQ(r.Frames(), c.frames);
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        for (long i = 0; i < c.frames; ++i)
            EXPECT_TRUE(r.ReadFrame(i, bgr, &w, &h)) << i;
    }
}

// As many empty JUNK chunks as one open looks at: a walk over them reaches its bound.
std::vector<uint8_t> EmptyChunks() {
    std::vector<uint8_t> empties(8 * AviReader::kMaxChunks, 0);
    for (size_t i = 0; i < empties.size(); i += 8)
        std::memcpy(&empties[i], "JUNK", 4);
    return empties;
}

// A file's bytes, the frames asked for, and the frames it lists, of which the first `pictures`
// (0: all) have a picture of their own and the others repeat the last of those.
struct FileCase {
    const char* what;
    std::vector<uint8_t> bytes;
    long wanted;
    long frames;
    long pictures = 0;
};

// A frame chunk of frame `n`'s picture, its payload `size` bytes (the picture, then zeros).
std::vector<uint8_t> FrameChunk(int n, size_t size = kStride * kH) {
    std::vector<uint8_t> chunk = {'0', '0', 'd', 'b', 0, 0, 0, 0};
    Put32(chunk, 4, static_cast<uint32_t>(size));
    const auto picture = Frame(n);
    chunk.insert(chunk.end(), picture.begin(), picture.end());
    chunk.resize(8 + size);
    return chunk;
}

// What a killed writer leaves and what a card or a crash makes of what follows: a walk ends
// where no chunk can be (a run of zeros: its id is 0), also the file's own walk before the
// movi list; it looks at no more than kMaxChunks headers, however valid they look; and it
// stops at the frames wanted. Each file is read from memory and from disk alike, with the
// frames before the damage listed and decoded.
TEST_F(AviFileTest, WalksEndAtZerosAtTheirBoundAndAtTheFramesWanted) {
    const auto written = Bytes(Write(AviWriter::Codec::Dib24, 1));
    // The header and two whole frames, the RIFF and movi sizes zero. The first frame ends 4
    // bytes short of 4 KB, so the second's header crosses where a 4 KB buffer ends.
    std::vector<uint8_t> killed(written.begin(), written.begin() + 224);
    Put32(killed, 4, 0);
    Put32(killed, 216, 0);
    for (const auto& chunk : {FrameChunk(0, 4092 - 232), FrameChunk(1)})
        killed.insert(killed.end(), chunk.begin(), chunk.end());
    auto then = [](std::vector<uint8_t> bytes, const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    const std::vector<uint8_t> zeros(5000, 0);
    const std::vector<uint8_t> empties = EmptyChunks();
    const auto zerosFirst = then(then({killed.begin(), killed.begin() + 212}, zeros),
                                 {killed.begin() + 212, killed.end()});
    const FileCase cases[] = {
        {"the frames to the end", killed, AviReader::kMaxChunks, 2},
        {"zeros, then a frame", then(then(killed, zeros), FrameChunk(2)), AviReader::kMaxChunks, 2},
        {"zeros before the movi list", zerosFirst, AviReader::kMaxChunks, 0},
        {"empty chunks past the bound, then a frame", then(then(killed, empties), FrameChunk(2)),
         AviReader::kMaxChunks, 2},
        {"one frame wanted", then(killed, FrameChunk(2)), 1, 1},
        {"none wanted", killed, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFramesRead(c.bytes, c.wanted, c.frames, c.pictures);
    }
}

// A chunk `id` around `data`, with the pad byte an odd size takes.
std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(id, id + 4);
    chunk.resize(8);
    Put32(chunk, 4, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() & 1)
        chunk.push_back(0);
    return chunk;
}
// A RIFF or LIST chunk of `type` around `chunks`.
std::vector<uint8_t> Group(const char* id, const char* type,
                           const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> data(type, type + 4);
    for (const auto& chunk : chunks)
        data.insert(data.end(), chunk.begin(), chunk.end());
    return Chunk(id, data);
}
std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A file past a gigabyte goes on in further RIFF 'AVIX' parts, each with a movi list of its own:
// here in small, the first part with frames 0 and 1 and an idx1 after its list, each further
// part with two more among JUNK of an odd size and an ix00 index. Their frames follow the first
// part's in file order, up to the frames wanted; damage ends the walk where it lies, with the
// frames before it listed and decoded, from memory and from disk alike. A writer killed in the
// last part leaves its sizes unfinished or zero: it runs to the file's end, as the first part
// does then.
TEST_F(AviFileTest, FurtherRiffPartsFollowTheFirstUpToDamageAndTheFramesWanted) {
    const auto written = Bytes(Write(AviWriter::Codec::Dib24, 1));
    const std::vector<uint8_t> headers(written.begin() + 12, written.begin() + 212);
    const auto first = Group("RIFF", "AVI ",
                             {headers, Group("LIST", "movi", {FrameChunk(0), FrameChunk(1)}),
                              Chunk("idx1", std::vector<uint8_t>(32, 0))});
    auto further = [](int n, const std::vector<uint8_t>& between = {},
                      const std::vector<uint8_t>& after = {}) {
        return Group("RIFF", "AVIX",
                     {Group("LIST", "movi",
                            {FrameChunk(n), Chunk("JUNK", {1, 2, 3}), between, FrameChunk(n + 1),
                             Chunk("ix00", std::vector<uint8_t>(24, 0))}),
                      after});
    };
    // In a further part: its RIFF size at 4, its movi list's at 16, its second frame at 124
    // (12 + 12 + a frame chunk of 88 + the JUNK of 12).
    const size_t frameChunk = 8 + kStride * kH;
    ASSERT_EQ(further(2).size(), 124 + frameChunk + 32);
    auto with = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        Put32(bytes, at, value);
        return bytes;
    };
    const auto whole = Joined({first, further(2), further(4)});
    auto secondZeroed = further(2);
    std::fill(secondZeroed.begin() + 124, secondZeroed.begin() + 124 + frameChunk, 0);
    const std::vector<uint8_t> empties = EmptyChunks();
    // Parts of 32 bytes, each with one empty frame chunk (a repeat of the frame before), as
    // many as a crafted file of a few megabytes holds: listing them costs what is read, a
    // list copied once a part would take minutes.
    constexpr long kTinyParts = 80000;
    std::vector<std::vector<uint8_t>> tiny = {first};
    tiny.resize(1 + kTinyParts,
                Group("RIFF", "AVIX", {Group("LIST", "movi", {Chunk("00db", {})})}));
    const FileCase cases[] = {
        {"one further part", Joined({first, further(2)}), AviReader::kMaxChunks, 4},
        {"two further parts", whole, AviReader::kMaxChunks, 6},
        {"the frames wanted end in the first further part", whole, 3, 3},
        {"the frames wanted end in the second further part", whole, 5, 5},
        {"the last part cut short in its last frame",
         {whole.begin(), whole.end() - 32 - 10},
         AviReader::kMaxChunks,
         5},
        {"the last part's sizes zero",
         Joined({first, further(2), with(with(further(4), 4, 0), 16, 0)}), AviReader::kMaxChunks,
         6},
        {"zeros where a further part begins",
         Joined({first, further(2), std::vector<uint8_t>(further(4).size(), 0)}),
         AviReader::kMaxChunks, 4},
        {"zeros after the first part's list",
         with(with(whole, first.size() - 40, 0), first.size() - 36, 0), AviReader::kMaxChunks, 2},
        {"zeros after a further part's list",
         Joined({first, further(2, {}, std::vector<uint8_t>(16, 0)), further(4)}),
         AviReader::kMaxChunks, 4},
        {"zeros in a further part's list", Joined({first, secondZeroed, further(4)}),
         AviReader::kMaxChunks, 3},
        {"a further part's size too small for its frames",
         Joined({first, with(further(2), 4, 16), further(4)}), AviReader::kMaxChunks, 2},
        {"a further part's list ending in its second frame",
         Joined({first, with(further(2), 16, 4 + 88 + 12 + 10), further(4)}), AviReader::kMaxChunks,
         3},
        {"a further part's size running into the next",
         Joined({first, with(further(2), 4, static_cast<uint32_t>(further(2).size())), further(4)}),
         AviReader::kMaxChunks, 4},
        {"empty chunks past the bound in a further part", Joined({first, further(2, empties)}),
         AviReader::kMaxChunks, 3},
        {"many tiny parts", Joined(tiny), AviReader::kMaxChunks, 2 + kTinyParts, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFramesRead(c.bytes, c.wanted, c.frames, c.pictures);
    }
}

} // namespace
