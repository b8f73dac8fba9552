// The camera's motion-JPEG stream cut into parts: any bytes as the body of the connection, read
// by the splitter in reads of the sizes the input chooses, one byte at a time and as much as
// each read asks for. The same parts, in the same order, and the same ending must come out of
// all three; no part is larger than the bound and no part's buffer grows beyond the bound and one
// read. The input:
//   [0] the bound: 16 x (value + 1) bytes, so that short inputs reach it;
//   [1] bit 0: the source fails at the end (code -5) instead of ending;
//   [2..9] the read sizes (value + 1 bytes each), taken in turn;
//   the rest: the stream's bytes.
#include "wifi/StreamParts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kHead = 10;
constexpr int kFailure = -5;
// The splitter's read buffer: what a part's buffer may hold beyond the bound.
constexpr size_t kReadSize = 64 * 1024;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

struct Split {
    std::vector<std::string> parts;
    wifi::StreamParts::Result last = wifi::StreamParts::Result::Part;
    int error = 0;
};

// `sizes` empty: each read as large as asked.
Split Read(const uint8_t* bytes, size_t size, size_t bound, bool fails,
           const std::vector<size_t>& sizes) {
    size_t at = 0, turn = 0;
    wifi::StreamParts parts(
        [&](BYTE* data, int room) -> int {
            Check(room > 0);
            if (at == size)
                return fails ? kFailure : 0;
            size_t n = std::min(static_cast<size_t>(room), size - at);
            if (!sizes.empty())
                n = std::min(n, sizes[turn++ % sizes.size()]);
            std::copy_n(bytes + at, n, data);
            at += n;
            return static_cast<int>(n);
        },
        bound);
    Split split;
    std::vector<BYTE> part;
    // Every part takes at least its boundary line's "--" and a line break.
    for (size_t n = 0;; ++n) {
        Check(n <= size);
        split.last = parts.Next(part);
        Check(part.capacity() <= bound + kReadSize);
        if (split.last != wifi::StreamParts::Result::Part)
            break;
        Check(part.size() <= bound);
        split.parts.emplace_back(part.begin(), part.end());
    }
    // A source that fails never ends, and one that ends never fails.
    Check(split.last != wifi::StreamParts::Result::Failed || fails);
    Check(split.last != wifi::StreamParts::Result::Ended || !fails);
    if (split.last == wifi::StreamParts::Result::Failed)
        split.error = parts.Error();
    return split;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead)
        return 0;
    const size_t bound = 16 * (size_t{data[0]} + 1);
    const bool fails = (data[1] & 1) != 0;
    std::vector<size_t> sizes;
    for (size_t i = 2; i < kHead; ++i)
        sizes.push_back(size_t{data[i]} + 1);
    const uint8_t* stream = data + kHead;
    const size_t length = size - kHead;

    const Split chosen = Read(stream, length, bound, fails, sizes);
    const Split whole = Read(stream, length, bound, fails, {});
    const Split bytewise = Read(stream, length, bound, fails, {1});
    for (const Split* other : {&whole, &bytewise}) {
        Check(other->parts == chosen.parts);
        Check(other->last == chosen.last);
        Check(other->error == chosen.error);
    }
    if (chosen.last == wifi::StreamParts::Result::Failed)
        Check(chosen.error == kFailure);
    return 0;
}
