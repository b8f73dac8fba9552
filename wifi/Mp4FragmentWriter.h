// A recording of the camera's motion-JPEG frames into a fragmented MP4 file through
// libavformat's mp4 muxer: the frames are stored as they came (no decoding, no re-encoding),
// each in a fragment of its own that is handed to the file system as soon as it is complete, so
// that a kill, a power cut or a full disk leaves a file that plays with the frames it holds
// (the "moov" box is written first and empty; each fragment carries its own index).
//
// Time stamps are the frames' arrival times, counted from the first frame and strictly
// increasing; frames that arrive in a burst are spaced out at the camera's pace (see Write), also
// at the file's start when the pace of the frames before it is given (FollowPace). A frame is
// written when the next one arrives (its duration is then known exactly), the last one by Close
// with the time up to the stop; a kill therefore loses at most the frame that came last.
//
// Open creates the file (so that a folder that cannot take it is known at once); the header
// follows with the first frame, whose size the track takes; a frame of another size is refused
// (the owner ends the file there and goes on in a new one). A write that fails (a full disk) ends
// the writer: what was written whole stays (Close cuts off a fragment written in part), further
// frames are refused, and Error says why. One thread at a time; the owner decides which
// (capture/AviRecorder's pattern: opened before it is handed to the streaming thread, closed after
// it was taken back).
#pragma once

#include "wifi/FramePace.h"

#include "platform/win/WinTypes.h"

#include <chrono>
#include <cstddef>
#include <string>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace wifi {

struct LibAv;

class Mp4FragmentWriter {
public:
    using Clock = std::chrono::steady_clock;

    Mp4FragmentWriter() = default;
    ~Mp4FragmentWriter();
    Mp4FragmentWriter(const Mp4FragmentWriter&) = delete;
    Mp4FragmentWriter& operator=(const Mp4FragmentWriter&) = delete;

    // Creates `path` (UTF-8; an existing file is replaced). False, with Error set, when it
    // cannot be created.
    bool Open(const std::string& path);
    // The pace of the camera's frames that came before this file's first (the live stream's),
    // before the first frame is written.
    void FollowPace(const FramePace& earlier) { m_pace = earlier; }
    // One JPEG frame of width x height that arrived at `arrival`, its bytes as the camera sent
    // them. False when the writer has failed (now or before) or is not open, and for a frame of
    // another size than the first, which is left out without failing the writer (Takes).
    bool Write(const BYTE* data, size_t size, int width, int height, Clock::time_point arrival);
    // Whether a frame of width x height fits the file: its first, or one of the first's size.
    bool Takes(int width, int height) const {
        return !m_header || (width == m_width && height == m_height);
    }
    // Writes the frame held back (lasting up to `stop`, at most a second; when it was stamped
    // at or after the stop, having come in a burst, as long as the frames before) and finishes
    // the file. Returns the frames the file holds; with none, the file is removed.
    int Close(Clock::time_point stop = Clock::now());

    bool IsOpen() const { return m_context != nullptr; }
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }
    // Frames written into the file (the one held back not counted).
    int Frames() const { return m_frames; }
    // Whether a frame was taken (the file has its header).
    bool Started() const { return m_header; }
    // When the first frame arrived (once Started).
    Clock::time_point FirstArrival() const { return m_first; }
    // The time the frames written into the file span, in seconds.
    double Seconds() const;

private:
    bool WriteHeader(int width, int height);
    // Writes the held frame lasting `duration` (in the stream's time base) and flushes it.
    bool WriteHeld(long long duration);
    void Fail(int code); // the first failure's reason stays
    long long Ticks(Clock::time_point t) const;
    // The pace's usual interval, in microseconds.
    long long UsualUs() const;

    const LibAv* m_av = nullptr; // FFmpeg's functions, loaded by Open
    AVFormatContext* m_context = nullptr;
    AVStream* m_stream = nullptr;
    AVPacket* m_held = nullptr; // the last frame, written when the next comes
    std::string m_path, m_error;
    bool m_header = false;
    int m_width = 0, m_height = 0;
    int m_frames = 0;
    Clock::time_point m_first{};
    long long m_heldPts = -1;
    long long m_end = 0;         // the end of the last frame written, in the stream's time base
    long long m_whole = 0;       // the file's size up to the end of its last whole fragment
    FramePace m_pace;            // of the arrivals, with those before the file when given
};

} // namespace wifi
