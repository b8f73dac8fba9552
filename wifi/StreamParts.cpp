#include "wifi/StreamParts.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace wifi {

namespace {

// What one read from the source asks for at most.
constexpr size_t kReadSize = 64 * 1024;
// A header or boundary line longer than this is no line of a part's head.
constexpr size_t kLongestLine = 1024;
// A part without a stated length grows by doubling up to this.
constexpr size_t kDoublingEnd = size_t{1} << 20;
// A part's buffer that grew above this for one large picture is let go before the next part.
constexpr size_t kKeptCapacity = size_t{8} << 20;
// What ends a part that states no length: a line break and the next boundary's "--".
constexpr std::string_view kDelimiter = "\r\n--";

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// The stated length, or -1 when it is no plain number; a number above `largest` reads as
// largest + 1.
long long ContentLength(std::string_view value, size_t largest) {
    if (value.empty())
        return -1;
    unsigned long long n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return -1;
        n = std::min<unsigned long long>(n * 10 + static_cast<unsigned>(c - '0'), largest + 1);
    }
    return static_cast<long long>(n);
}

// Whether a part of this stated type is a picture to show: a JPEG picture, with or without
// parameters.
bool IsJpeg(std::string_view type) {
    type = Trimmed(type.substr(0, type.find(';')));
    return SameText(type, "image/jpeg") || SameText(type, "image/jpg");
}

} // namespace

StreamParts::StreamParts(Source source, size_t largestPart)
    : m_source(std::move(source)), m_largest(largestPart), m_buffer(kReadSize) {}

bool StreamParts::Fill() {
    if (m_first == m_last) {
        m_first = m_last = 0;
    } else if (m_last == m_buffer.size()) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_first, Buffered());
        m_last -= m_first;
        m_first = 0;
    }
    const int n = m_source(m_buffer.data() + m_last, static_cast<int>(m_buffer.size() - m_last));
    if (n > 0) {
        m_last += static_cast<size_t>(n);
        return true;
    }
    m_end = n == 0 ? Result::Ended : Result::Failed;
    m_error = n;
    return false;
}

StreamParts::Line StreamParts::ReadLine() {
    m_line.clear();
    bool tooLong = false;
    for (;;) {
        if (m_first == m_last && !Fill())
            return Line::End;
        const BYTE* begin = m_buffer.data() + m_first;
        const BYTE* end = m_buffer.data() + m_last;
        const BYTE* newline = std::find(begin, end, BYTE{'\n'});
        const size_t taken = static_cast<size_t>(newline - begin) + (newline != end ? 1 : 0);
        m_first += taken;
        m_skipped += taken;
        if (!tooLong) {
            m_line.insert(m_line.end(), begin, newline);
            tooLong = m_line.size() > kLongestLine;
            if (tooLong)
                m_line.clear();
        }
        if (newline != end)
            break;
        // A line without end: the caller stops at the bound.
        if (m_skipped > m_largest)
            return Line::TooLong;
    }
    if (!m_line.empty() && m_line.back() == '\r')
        m_line.pop_back();
    return tooLong ? Line::TooLong : Line::Whole;
}

void StreamParts::Append(std::vector<BYTE>& part, size_t n) {
    const size_t needed = part.size() + n;
    if (needed > part.capacity()) {
        // Doubling up to a megabyte; a part that runs on beyond it gets the room up to the
        // bound at once. A block that large is mapped for itself and given back whole when it
        // goes, and only the pages its bytes fill take memory, where doubling on would copy
        // the part again and again and leave the halves in the heap.
        const size_t room =
            needed > kDoublingEnd ? m_largest + kReadSize : std::max(needed, part.capacity() * 2);
        part.reserve(std::min(room, m_largest + kReadSize));
    }
    part.insert(part.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_first),
                m_buffer.begin() + static_cast<std::ptrdiff_t>(m_first + n));
    m_first += n;
}

bool StreamParts::ReadBody(std::vector<BYTE>& part, size_t length) {
    if (part.capacity() < length)
        part.reserve(length);
    while (part.size() < length) {
        if (m_first == m_last && !Fill())
            return false;
        Append(part, std::min(Buffered(), length - part.size()));
    }
    return true;
}

StreamParts::Result StreamParts::ReadToBoundary(std::vector<BYTE>& part) {
    for (;;) {
        const BYTE* begin = m_buffer.data() + m_first;
        const BYTE* end = m_buffer.data() + m_last;
        const BYTE* found = std::search(begin, end, kDelimiter.begin(), kDelimiter.end());
        // Without the delimiter, all but its possible start at the end belongs to the part.
        const size_t whole = static_cast<size_t>(found - begin);
        const size_t taken = found != end ? whole : whole - std::min(whole, kDelimiter.size() - 1);
        if (part.size() + taken > m_largest)
            return Result::TooLarge;
        Append(part, taken);
        if (found != end)
            return Result::Part;
        if (!Fill())
            return m_end;
    }
}

StreamParts::Result StreamParts::Next(std::vector<BYTE>& part) {
    part.clear();
    if (part.capacity() > kKeptCapacity)
        std::vector<BYTE>().swap(part);
    m_skipped = 0;
    for (;;) {
        // The boundary line; lines before it belong to no part.
        for (;;) {
            const Line line = ReadLine();
            if (line == Line::End)
                return m_end;
            if (m_skipped > m_largest)
                return Result::TooLarge;
            if (line == Line::Whole && m_line.size() >= 2 && m_line[0] == '-' && m_line[1] == '-')
                break;
        }
        // The part's head, up to its empty line.
        long long length = -1;
        bool picture = true, whole = true;
        for (;;) {
            const Line line = ReadLine();
            if (line == Line::End)
                return m_end;
            if (m_skipped > m_largest)
                return Result::TooLarge;
            if (line == Line::TooLong) {
                whole = false; // no head: the next boundary is looked for
                break;
            }
            const std::string_view text(m_line.data(), m_line.size());
            if (text.empty())
                break;
            if (text.size() >= 2 && text[0] == '-' && text[1] == '-') {
                // A boundary again: the head before it was a part's without a body.
                length = -1;
                picture = true;
                continue;
            }
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos)
                continue;
            const std::string_view name = Trimmed(text.substr(0, colon));
            const std::string_view value = Trimmed(text.substr(colon + 1));
            if (SameText(name, "Content-Length"))
                length = ContentLength(value, m_largest);
            else if (SameText(name, "Content-Type"))
                picture = IsJpeg(value);
        }
        if (!whole)
            continue;
        if (length > static_cast<long long>(m_largest))
            return Result::TooLarge;
        const Result body =
            length >= 0 ? (ReadBody(part, static_cast<size_t>(length)) ? Result::Part : m_end)
                        : ReadToBoundary(part);
        if (body != Result::Part)
            return body;
        if (picture)
            return Result::Part;
        // Another type than a picture: read past.
        part.clear();
        m_skipped = 0;
    }
}

} // namespace wifi
