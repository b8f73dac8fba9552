#include "imaging/AviReader.h"

#include "imaging/AviJpeg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ms::avi {

namespace {

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
bool Is(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}
// Every chunk id is four printable ASCII characters ("LIST", "00dc", "JUNK", "idx1").
bool IsChunkId(const uint8_t* p) {
    return std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

uint64_t DibStride(uint64_t width) {
    return (width * 3 + 3) & ~uint64_t{3};
}

} // namespace

AviReader::~AviReader() {
    Close();
}

void AviReader::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
    m_windowBegin = 0;
    m_windowSize = 0;
    m_chunks = 0;
    m_framesWanted = 0;
    m_error.clear();
    m_width = m_height = 0;
    m_topDown = m_mjpeg = false;
    m_videoStream = -1;
    m_streams = 0;
    m_fps = m_headerFps = 0;
    m_declared = 0;
    m_frames.clear();
    m_payload.clear();
}

bool AviReader::Fail(const char* why) {
    m_error = why;
    return false;
}

bool AviReader::Open(const std::string& path, long framesWanted) {
    Close();
    m_framesWanted = static_cast<size_t>(std::max(framesWanted, 0L));
    // Not waiting for a writer when the name is a pipe's: only a file is read.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return Fail("the file cannot be opened");
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail("the file cannot be read");
    m_size = static_cast<uint64_t>(st.st_size);
    return Parse();
}

bool AviReader::OpenMemory(const uint8_t* data, size_t size, long framesWanted) {
    Close();
    m_framesWanted = static_cast<size_t>(std::max(framesWanted, 0L));
    m_data = data;
    m_size = data ? size : 0;
    return Parse();
}

bool AviReader::ReadAt(uint64_t offset, void* out, size_t size) {
    if (size > m_size || offset > m_size - size)
        return false;
    if (m_data) {
        std::memcpy(out, m_data + offset, size);
        return true;
    }
    if (size > kWindow)
        return ReadFile(offset, out, size);
    // A header or a header's field: from the window, which is read anew where one lies
    // outside it, from the start of the page that holds it (one page to copy, not two).
    if (offset < m_windowBegin || offset + size > m_windowBegin + m_windowSize) {
        uint64_t begin = offset & ~uint64_t{kWindow - 1};
        if (offset + size > begin + kWindow)
            begin = offset;
        const size_t fill = static_cast<size_t>(std::min<uint64_t>(kWindow, m_size - begin));
        m_windowSize = 0;
        if (!ReadFile(begin, m_window.data(), fill))
            return false;
        m_windowBegin = begin;
        m_windowSize = fill;
    }
    std::memcpy(out, m_window.data() + (offset - m_windowBegin), size);
    return true;
}

bool AviReader::ReadFile(uint64_t offset, void* out, size_t size) {
    // One call a read: a walk over large frames reads a header each, and the call is its cost.
    auto* to = static_cast<uint8_t*>(out);
    while (size > 0 && m_fd >= 0) {
        const ssize_t n = ::pread(m_fd, to, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return size == 0;
}

bool AviReader::ReadChunk(uint64_t pos, Chunk& chunk) {
    if (++m_chunks > kMaxChunks)
        return false;
    uint8_t c[8];
    if (!ReadAt(pos, c, 8) || !IsChunkId(c))
        return false; // the end of what can be read, as the file's end is
    std::memcpy(chunk.id, c, 4);
    chunk.size = Get32(c + 4);
    chunk.dataBegin = pos + 8;
    chunk.dataEnd = chunk.dataBegin + chunk.size;
    return true;
}

bool AviReader::Parse() {
    uint8_t h[12];
    if (!ReadAt(0, h, 12) || !Is(h, "RIFF") || !Is(h + 8, "AVI "))
        return Fail("not an AVI file");
    // A writer that was killed leaves the sizes it fills in at the end as zero: then the
    // file's own end stands for them.
    uint64_t riffEnd = 8 + uint64_t{Get32(h + 4)};
    if (riffEnd < 12 || riffEnd > m_size)
        riffEnd = m_size;
    bool haveHeader = false;
    uint64_t moviBegin = 0, moviEnd = 0;
    bool haveMovi = false;
    bool walked = true; // to the part's end
    uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        Chunk chunk;
        if (!ReadChunk(pos, chunk)) {
            walked = false;
            break;
        }
        uint64_t end = chunk.dataEnd;
        uint8_t type[4];
        if (Is(chunk.id, "LIST") && ReadAt(chunk.dataBegin, type, 4)) {
            if (Is(type, "movi") && !haveMovi) {
                if (chunk.size < 4 || end > riffEnd)
                    end = riffEnd; // unfinished: the list runs to the end of the file
                haveMovi = true;
                moviBegin = chunk.dataBegin + 4;
                moviEnd = end;
            } else if (Is(type, "hdrl") && chunk.size >= 4 && !haveHeader) {
                haveHeader = true;
                ParseHeaderList(chunk.dataBegin + 4, end < riffEnd ? end : riffEnd);
            }
        }
        if (end >= riffEnd)
            break;
        pos = chunk.Next();
    }
    if (!haveHeader || m_videoStream < 0)
        return Fail("the file has no video stream");
    if (m_width <= 0 || m_height <= 0)
        return Fail("the video stream's format is not supported");
    m_fps = m_fps > 0 ? m_fps : m_headerFps;
    if (!(m_fps >= 0.01 && m_fps <= 1000))
        return Fail("the video stream has no frame rate");
    // A file past a gigabyte goes on in further RIFF parts after the first (OpenDML), each with a
    // movi list of its own: they are walked in file order where the first part's walk reached
    // its end. Where the first part's size is unknown (a kill) it runs to the file's end.
    if (haveMovi && WalkMovi(moviBegin, moviEnd) && walked && riffEnd < m_size)
        WalkFurtherParts(riffEnd + (Get32(h + 4) & 1));
    return true;
}

void AviReader::WalkFurtherParts(uint64_t pos) {
    while (pos + 12 <= m_size && m_frames.size() < m_framesWanted) {
        Chunk part;
        uint8_t type[4];
        if (!ReadChunk(pos, part) || !Is(part.id, "RIFF") || !ReadAt(part.dataBegin, type, 4) ||
            !Is(type, "AVIX"))
            return; // anything else ends the file's frames
        // A writer killed in this part leaves its size zero or unfinished, as the first part's:
        // then it runs to the file's end.
        const bool last = part.size < 4 || part.dataEnd >= m_size;
        const uint64_t partEnd = last ? m_size : part.dataEnd;
        // Its chunks are walked as the first part's are, its first movi list's frames listed.
        bool haveMovi = false;
        uint64_t at = part.dataBegin + 4;
        while (at + 8 <= partEnd) {
            Chunk chunk;
            if (!ReadChunk(at, chunk))
                return;
            uint64_t end = chunk.dataEnd;
            if (!haveMovi && Is(chunk.id, "LIST") && ReadAt(chunk.dataBegin, type, 4) &&
                Is(type, "movi")) {
                if (chunk.size < 4 || end > partEnd)
                    end = partEnd; // unfinished
                haveMovi = true;
                if (!WalkMovi(chunk.dataBegin + 4, end) || m_frames.size() >= m_framesWanted)
                    return;
            }
            if (end >= partEnd)
                break;
            at = chunk.Next();
        }
        if (!haveMovi || last)
            return;
        pos = part.Next();
    }
}

bool AviReader::ParseHeaderList(uint64_t begin, uint64_t end) {
    uint64_t pos = begin;
    while (pos + 8 <= end) {
        Chunk chunk;
        if (!ReadChunk(pos, chunk))
            return false;
        if (chunk.dataEnd > end)
            return false;
        uint8_t c[40];
        if (Is(chunk.id, "avih") && chunk.size >= 40 && ReadAt(chunk.dataBegin, c, 40)) {
            const uint32_t microseconds = Get32(c);
            m_headerFps = microseconds ? 1e6 / microseconds : 0;
            m_declared = static_cast<long>(Get32(c + 16) & 0x7FFFFFFF);
        } else if (Is(chunk.id, "LIST") && chunk.size >= 4 && ReadAt(chunk.dataBegin, c, 4) &&
                   Is(c, "strl")) {
            ParseStreamList(chunk.dataBegin + 4, chunk.dataEnd, m_streams++);
        }
        pos = chunk.Next();
    }
    return true;
}

bool AviReader::ParseStreamList(uint64_t begin, uint64_t end, int stream) {
    uint8_t strh[36];
    uint8_t strf[40];
    bool haveStrh = false, haveStrf = false;
    uint64_t pos = begin;
    while (pos + 8 <= end) {
        Chunk chunk;
        if (!ReadChunk(pos, chunk) || chunk.dataEnd > end)
            break;
        if (Is(chunk.id, "strh") && chunk.size >= sizeof strh && !haveStrh)
            haveStrh = ReadAt(chunk.dataBegin, strh, sizeof strh);
        else if (Is(chunk.id, "strf") && chunk.size >= sizeof strf && !haveStrf)
            haveStrf = ReadAt(chunk.dataBegin, strf, sizeof strf);
        pos = chunk.Next();
    }
    if (!haveStrh || !Is(strh, "vids") || m_videoStream >= 0 || stream > 99)
        return false;
    m_videoStream = stream;
    if (!haveStrf)
        return false;
    const uint32_t scale = Get32(strh + 20), rate = Get32(strh + 24);
    if (scale && rate)
        m_fps = static_cast<double>(rate) / scale;
    if (const uint32_t length = Get32(strh + 32) & 0x7FFFFFFF)
        m_declared = static_cast<long>(length);
    const int64_t width = static_cast<int32_t>(Get32(strf + 4));
    int64_t height = static_cast<int32_t>(Get32(strf + 8));
    const uint16_t bits = Get16(strf + 14);
    const uint8_t* compression = strf + 16;
    m_topDown = height < 0;
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (Is(compression, "MJPG") || Is(compression, "mjpg"))
        m_mjpeg = true;
    else if (Get32(compression) != 0 || bits != 24)
        return false; // only 24-bit device-independent bitmaps besides Motion-JPEG
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    return true;
}

bool AviReader::WalkMovi(uint64_t begin, uint64_t end) {
    const char tens = static_cast<char>('0' + m_videoStream / 10);
    const char ones = static_cast<char>('0' + m_videoStream % 10);
    // The list is made at its largest likely size (pages are only taken as it fills): growing
    // it would copy it, and touch twice the memory, on the way. A further part's list adds to
    // what the first one left room for; where that is too little the room at least doubles (up
    // to what the walk can still list), so that a file of many small parts copies its list a
    // few times in all, not once a part.
    const size_t listed = m_frames.size();
    // What the walk can still list: the frames wanted, the headers it may still look at.
    const size_t room = static_cast<size_t>(
        std::min<uint64_t>(m_framesWanted - std::min(listed, m_framesWanted),
                           static_cast<uint64_t>(std::max(kMaxChunks - m_chunks, 0L))));
    const size_t likely = listed + std::min<size_t>(room, (end - begin) / 8 + 1);
    if (likely > m_frames.capacity())
        m_frames.reserve(std::max(likely, std::min(listed + room, 2 * m_frames.capacity())));
    uint64_t pos = begin;
    while (pos + 8 <= end && m_frames.size() < m_framesWanted) {
        Chunk chunk;
        if (!ReadChunk(pos, chunk))
            return false;
        if (Is(chunk.id, "LIST") && chunk.size >= 4) {
            pos = chunk.dataBegin + 4; // a 'rec ' group: its chunks are the movi list's
            continue;
        }
        if (chunk.dataEnd > end)
            return false; // cut off by the end of the file: not whole
        const uint8_t* c = chunk.id;
        if (c[0] == tens && c[1] == ones && c[2] == 'd' && (c[3] == 'c' || c[3] == 'b')) {
            if (chunk.size > 0)
                m_frames.push_back({chunk.dataBegin, chunk.size});
            else if (!m_frames.empty())
                m_frames.push_back(m_frames.back()); // an empty chunk repeats the last frame
        }
        pos = chunk.Next();
    }
    return true;
}

bool AviReader::ReadFrame(long index, std::vector<uint8_t>& bgr, int* width, int* height) {
    if (index < 0 || index >= Frames())
        return false;
    const Frame& f = m_frames[static_cast<size_t>(index)];
    m_payload.resize(f.size);
    if (!ReadAt(f.offset, m_payload.data(), m_payload.size()))
        return false;
    if (m_mjpeg)
        return DecodeJpegFrame(m_payload.data(), m_payload.size(), kMaxSide, bgr, width, height);
    const uint64_t stride = DibStride(static_cast<uint64_t>(m_width));
    const uint64_t rows = static_cast<uint64_t>(m_height);
    if (m_payload.size() < stride * rows)
        return false;
    const size_t rowBytes = static_cast<size_t>(m_width) * 3;
    bgr.resize(rowBytes * rows);
    for (uint64_t y = 0; y < rows; ++y) {
        const uint64_t source = m_topDown ? y : rows - 1 - y;
        std::memcpy(bgr.data() + y * rowBytes, m_payload.data() + source * stride, rowBytes);
    }
    *width = m_width;
    *height = m_height;
    return true;
}

} // namespace ms::avi
