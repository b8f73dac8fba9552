// What opening a recording costs the thread that waits for it (the video list's scan at start,
// the player): an hour at 30 frames per second walked whole, with frames of 2,000 bytes (two
// headers a read) and larger than the read window (a read a header: that call's cost times
// 108,000 is the floor); the worst a file of valid-looking chunks can ask (empty chunks to the
// reader's bound, as other chunks and as frames); and a killed recording followed by 256 MB of
// zeros, opened by the player and by the scan. Goal: well under 100 ms where the reads do not
// set the floor. The files are made in the temporary folder (sparse where they can be) and
// removed afterwards; a run with the tests (MS_BENCH_ONCE) makes a short hour.
#include "imaging/AviReader.h"
#include "imaging/AviWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ms::avi::AviReader;

// A chunk's header: its id and its size, little-endian.
void Header(uint8_t* at, const char* id, uint32_t size) {
    std::memcpy(at, id, 4);
    for (int i = 0; i < 4; ++i)
        at[4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

// A recording as a killed writer leaves it: our writer's header and first frame (16 x 16), the
// RIFF and movi sizes zero, then `chunks` chunks of `payload` bytes with id `id` (payloads left
// as holes), then `zeros` zero bytes (a hole too).
class KilledRecording {
public:
    KilledRecording(const char* name, long chunks, uint32_t payload, const char* id = "00db",
                    uint64_t zeros = 0)
        : m_path(fs::temp_directory_path() / name) {
        {
            ms::avi::AviWriter writer;
            ms::avi::AviWriter::Format format;
            format.width = 16;
            format.height = 16;
            const std::vector<uint8_t> rows(16 * 3 * 16, 0x80);
            if (!writer.Open(m_path.string(), format) ||
                !writer.WriteFrame(rows.data(), static_cast<long>(rows.size()), 16 * 3) ||
                !writer.Close())
                std::abort();
        }
        constexpr uint64_t first = 224 + 8 + 16 * 3 * 16; // after the first frame
        const int fd = ::open(m_path.c_str(), O_RDWR);
        if (fd < 0 || ::ftruncate(fd, first) != 0)
            std::abort();
        const uint8_t zero[4] = {};
        bool ok = ::pwrite(fd, zero, 4, 4) == 4 && ::pwrite(fd, zero, 4, 216) == 4;
        const uint64_t step = 8 + payload + (payload & 1);
        if (payload == 0) {
            // Tiny chunks: written whole, a block at a time.
            std::vector<uint8_t> block(8 * 8192);
            for (size_t i = 0; i < block.size(); i += 8)
                Header(&block[i], id, 0);
            for (long done = 0; ok && done < chunks; done += 8192) {
                const long n = std::min<long>(8192, chunks - done);
                ok = ::pwrite(fd, block.data(), static_cast<size_t>(8 * n),
                              static_cast<off_t>(first + 8 * done)) == 8 * n;
            }
        } else {
            uint8_t h[8];
            Header(h, id, payload);
            for (long i = 0; ok && i < chunks; ++i)
                ok = ::pwrite(fd, h, 8, static_cast<off_t>(first + i * step)) == 8;
        }
        ok = ok && ::ftruncate(fd, static_cast<off_t>(first + chunks * step + zeros)) == 0;
        ::close(fd);
        if (!ok)
            std::abort();
    }
    ~KilledRecording() { fs::remove(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    fs::path m_path;
};

long HourFrames() {
    return std::getenv("MS_BENCH_ONCE") ? 1000 : 108000;
}

void Open(benchmark::State& state, const KilledRecording& file, long wanted, long frames) {
    for (auto _ : state) {
        AviReader reader; // as each user has its own
        if (!reader.Open(file.Path(), wanted) || reader.Frames() != frames) {
            state.SkipWithError("not the frames the file holds");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}

// An hour: frames of state.range(0) bytes, walked whole as the player does.
void AviReaderOpenHour(benchmark::State& state) {
    const long frames = HourFrames();
    const KilledRecording file("ms-avi-reader-bench-hour.avi", frames,
                               static_cast<uint32_t>(state.range(0)));
    Open(state, file, AviReader::kMaxChunks, frames + 1);
}
BENCHMARK(AviReaderOpenHour)
    ->Arg(2000)
    ->Arg(9000)
    ->Arg(30000)
    ->ArgName("frame_bytes")
    ->Unit(benchmark::kMillisecond);

// Empty chunks up to the bound and past it: as padding, then as frames that repeat the last.
void AviReaderOpenTinyChunks(benchmark::State& state) {
    const bool frames = state.range(0) != 0;
    const KilledRecording file("ms-avi-reader-bench-tiny.avi", AviReader::kMaxChunks + 1000, 0,
                               frames ? "00db" : "JUNK");
    // The chunks of the header (hdrl, avih, strl, strh, strf, movi) count too.
    Open(state, file, AviReader::kMaxChunks, frames ? AviReader::kMaxChunks - 6 : 1);
}
BENCHMARK(AviReaderOpenTinyChunks)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("frames")
    ->Unit(benchmark::kMillisecond);

// Two frames, then zeros to 256 MB: as the player opens it (every frame) and as the scan does
// (the first).
void AviReaderOpenZeroTail(benchmark::State& state) {
    const KilledRecording file("ms-avi-reader-bench-zeros.avi", 1, 768, "00db", 256 << 20);
    const long wanted = state.range(0) ? 1 : AviReader::kMaxChunks;
    Open(state, file, wanted, state.range(0) ? 1 : 2);
}
BENCHMARK(AviReaderOpenZeroTail)->Arg(0)->Arg(1)->ArgName("scan")->Unit(benchmark::kMicrosecond);

} // namespace
