// AviReader: reads the video stream of an AVI file (Motion-JPEG or uncompressed 24-bit DIB
// frames), ours or another program's.
//
// The frames are found by walking the movi list, not by trusting the header's count or the
// idx1 index, so a file whose writer was killed before finishing them (counts of zero, no
// index, a list that runs to the end of the file) plays every frame it holds whole. Another
// program's file past a gigabyte goes on in further RIFF 'AVIX' parts (OpenDML), each with a
// movi list of its own: their frames follow the first part's, found the same way. Every
// size and offset is checked against the file: damaged input gives false and an error text,
// never a read outside the file or the buffer.
//
// Opening runs where the user waits (the video list's scan at start, the player), so what it
// costs is bounded whatever the file holds: what cannot be a chunk (an id that is not four
// printable ASCII characters, as a run of zeros a crash or a card leaves gives) ends every walk
// as the file's end would, no more than kMaxChunks chunk headers are looked at, and the walk
// stops at the frames the caller wants. Headers are read through a window of a few KB kept in
// memory, one read call a refill; a frame's payload is read when it is decoded. Not
// thread-safe: one user at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ms::avi {

class AviReader {
public:
    // Pictures wider or higher than this are refused.
    static constexpr int kMaxSide = 8192;
    // Chunk headers looked at in one Open, the file's own and the movi lists' together: what
    // lies beyond is not read, so the frames listed are at most this many: over nine hours of
    // our recordings (15 frames a second, a chunk a frame), more than a gigabyte of them holds;
    // and a file of nothing but empty frame chunks is listed in a few hundredths of a second.
    static constexpr long kMaxChunks = 500000;

    AviReader() = default;
    ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    // Opens the file at `path` (UTF-8) and finds its frames, the first `framesWanted` of them
    // when that is given (the walk stops there). False, with Error(), for a file that cannot be
    // opened, is no AVI or has no video stream this reader decodes. A file that holds no frame
    // opens (Frames() is 0).
    bool Open(const std::string& path, long framesWanted = kMaxChunks);
    // The same over `size` bytes at `data`, borrowed until Close or the next Open.
    bool OpenMemory(const uint8_t* data, size_t size, long framesWanted = kMaxChunks);
    void Close();

    const std::string& Error() const { return m_error; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double FramesPerSecond() const { return m_fps; }
    bool IsMotionJpeg() const { return m_mjpeg; }
    // The frames the file holds whole (up to the ones wanted and the chunk bound), and the
    // count its header declares (zero after a kill).
    long Frames() const { return static_cast<long>(m_frames.size()); }
    long DeclaredFrames() const { return m_declared; }

    // Decodes frame `index` into top-down blue-green-red rows of width * 3 bytes in `bgr`
    // (replaced), with its size. False for an index outside the file or a frame that cannot
    // be read or decoded.
    bool ReadFrame(long index, std::vector<uint8_t>& bgr, int* width, int* height);

private:
    struct Frame {
        uint64_t offset; // of the payload
        uint32_t size;
    };
    // A chunk's header: its four-character code and where its data lies. The next chunk
    // starts after the data and its pad byte (sizes are odd where the data is).
    struct Chunk {
        uint8_t id[4];
        uint32_t size;
        uint64_t dataBegin, dataEnd;
        uint64_t Next() const { return dataEnd + (size & 1); }
    };
    // The window's size: what stdio would buffer, so a walk over large frames, one header
    // each, reads no more than a buffered file would.
    static constexpr size_t kWindow = 4096;

    bool Parse();
    bool ReadAt(uint64_t offset, void* out, size_t size);
    bool ReadFile(uint64_t offset, void* out, size_t size);
    bool ReadChunk(uint64_t pos, Chunk& chunk);
    bool ParseHeaderList(uint64_t begin, uint64_t end);
    bool ParseStreamList(uint64_t begin, uint64_t end, int stream);
    // Lists the video stream's frames in a movi list; false where the walk ended before the
    // list's end (what cannot be a chunk, the bound, a chunk cut off), so that what follows is
    // not read.
    bool WalkMovi(uint64_t begin, uint64_t end);
    void WalkFurtherParts(uint64_t pos);
    bool Fail(const char* why);

    int m_fd = -1;
    const uint8_t* m_data = nullptr; // OpenMemory's bytes, borrowed
    uint64_t m_size = 0;
    std::array<uint8_t, kWindow> m_window{}; // the file's bytes from m_windowBegin, m_windowSize
    uint64_t m_windowBegin = 0;
    size_t m_windowSize = 0;
    long m_chunks = 0; // headers looked at since Open
    size_t m_framesWanted = 0;
    std::string m_error;
    int m_width = 0, m_height = 0;
    bool m_topDown = false;
    bool m_mjpeg = false;
    int m_videoStream = -1; // the first video stream: its chunks are "NNdc"/"NNdb"
    int m_streams = 0;
    double m_fps = 0;
    double m_headerFps = 0; // from avih, when the stream header has no rate
    long m_declared = 0;
    std::vector<Frame> m_frames;
    std::vector<uint8_t> m_payload; // reused for every frame
};

} // namespace ms::avi
