// The parts of the camera's motion-JPEG stream (an HTTP body of type
// multipart/x-mixed-replace): each part is a boundary line (a line beginning with "--"), header
// lines, an empty line and the picture's bytes, as many as its Content-Length header says or,
// without one, up to the next line break followed by "--".
//
// A part is held whole in memory for its decoding and recording, so its size is bounded: a
// part that claims more than the bound, or runs on past it without a boundary, ends the reading
// (TooLarge) before more than the bound is kept, and so do as many bytes between parts that
// belong to no part. Everything else a camera or a broken network may send is read past
// without ending the stream: lines between parts that are no boundary, a part of another type
// than a JPEG picture, a part cut short (its bytes then reach the decoder, which refuses them).
//
// The bytes come from a source that reads at least one byte, or says that the connection
// ended or failed (LiveStream's HTTP connection). One thread at a time.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace wifi {

class StreamParts {
public:
    // Up to `size` bytes into `data`: how many (at least 1), 0 when the connection ended, or a
    // negative code when it failed (kept for Error()).
    using Source = std::function<int(BYTE* data, int size)>;

    enum class Result {
        Part,     // the next picture's bytes
        Ended,    // the connection ended (a part it cut short is not given)
        TooLarge, // a part, or bytes that belong to no part, beyond the bound
        Failed,   // the source failed: Error()
    };

    // Far above any camera's JPEG picture (a 4K frame at the highest quality is a few MB).
    static constexpr size_t kLargestPart = size_t{32} << 20;

    explicit StreamParts(Source source, size_t largestPart = kLargestPart);

    // The next part of type image/jpeg (or of no stated type) into `part`, whose buffer is
    // reused from part to part.
    Result Next(std::vector<BYTE>& part);
    // The source's code after Failed.
    int Error() const { return m_error; }

private:
    enum class Line { Whole, TooLong, End };
    // The next line without its line break into m_line; a line longer than kLongestLine is
    // read past (TooLong). Counts the bytes read into m_skipped.
    Line ReadLine();
    // The part's `length` bytes into `part`.
    bool ReadBody(std::vector<BYTE>& part, size_t length);
    // The part's bytes up to the next line break followed by "--" (left to be read) into
    // `part`; TooLarge beyond the bound.
    Result ReadToBoundary(std::vector<BYTE>& part);
    // Appends `n` bytes of the buffer to `part`, growing it by doubling up to the bound only.
    void Append(std::vector<BYTE>& part, size_t n);
    // More bytes from the source into the buffer; false when it ended or failed (m_end).
    bool Fill();
    size_t Buffered() const { return m_last - m_first; }

    Source m_source;
    const size_t m_largest;
    std::vector<BYTE> m_buffer;
    size_t m_first = 0, m_last = 0; // the bytes read and not taken yet
    std::vector<char> m_line;
    size_t m_skipped = 0; // bytes read since the last part without finding the next one
    Result m_end = Result::Ended;
    int m_error = 0;
};

} // namespace wifi
