// The camera's live stream as the live view shows and records it: one connection, read on a
// thread of its own ("wifi-stream") with libavformat's HTTP client and motion-JPEG demuxer,
// opened for low delay (no probing, no buffering: each frame is handed on as soon as its bytes
// are in). The UI thread never waits for the network: Stop interrupts a connect or a read at
// once (the demuxer's interrupt callback) and joins the thread.
//
// Each frame, on the stream's thread:
//   1. is decoded once, at the size it is shown (StreamJpeg's scaled decoding for the area
//      SetShownSize last gave), into the stream's own buffer;
//   2. is handed over whole under m_lock: the decoded buffer and the shown one change places,
//      no pixel is copied, and the frame's JPEG bytes are kept for whoever needs the whole
//      picture; one repaint of the output window is queued unless one is pending
//      (InvalidateRect, safe from any thread); the UI thread paints the shown buffer in the
//      window's paint handler under the same lock, with one put (PaintFrame). A frame handed
//      to a window is not replaced before it was painted: the next one waits for that paint,
//      up to kPaintWait, so that a UI thread held up for a moment (a busy machine) still shows
//      every frame. It waits only while the stream keeps up with the camera (its read waited
//      for the camera's bytes): once frames are queued in the connection they are handed on
//      at once and a slow window loses some, so its delay never grows; and a window that did
//      not paint within kPaintWait (hidden, a modal loop) is not waited for again until it
//      paints;
//   3. goes, as it came, to the recording when one is set (under m_recordLock).
//
// A snapshot or a frozen frame asks for the whole picture (CopyWholeFrame): the kept packet is
// decoded at full size on the caller's thread, outside the lock.
//
// Recording follows capture/AviRecorder's pattern: the writer is opened by the UI thread
// before it is handed over (SetRecorder), fed here, and taken back under the lock
// (TakeRecorder) before it is closed, so a frame never reaches a writer that is gone and a
// frame being written when the recording ends finishes first.
//
// The stream ends when the camera closes the connection or fails; it does not connect again
// by itself (Preview does, with a new stream). The destructor stops it; when it returns no
// callback of the thread runs any more.
#pragma once

#include "wifi/Mp4FragmentWriter.h"

#include "platform/win/WinTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVPacket;

namespace wifi {

class JpegFrameDecoder;

class LiveStream {
public:
    using Clock = std::chrono::steady_clock;

    explicit LiveStream(std::string url);
    ~LiveStream();
    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    // Starts the thread, which connects and reads. Once.
    void Start();
    // Interrupts the connection and waits for the thread. Any thread but the stream's.
    void Stop();

    // The window whose client area shows the frames (null: none). Any thread.
    void SetOutputWindow(HWND window) { m_window.store(window); }
    // The size the picture is shown in, for the next frames' decoding. Any thread.
    void SetShownSize(int width, int height);

    // True from Start until the connection ended (the camera closed it, failed or never
    // answered with a stream) or Stop.
    bool Running() const { return m_running.load(); }
    // Frames handed over since Start.
    unsigned long long FrameCount() const { return m_frames.load(); }
    // Frames decoded since Start: those handed over and one that may wait for the last one's
    // paint.
    unsigned long long FramesDecoded() const { return m_decoded.load(); }
    // The number (counted from 1 since Start) of the frame PaintFrame drew last; 0 before.
    unsigned long long PaintedFrame() const { return m_painted.load(); }
    // Milliseconds since the last frame arrived; -1 before the first.
    long long MillisecondsSinceFrame() const;
    // The picture's own size (the camera's frame), known from the first frame on.
    bool VideoSize(int& width, int& height) const;

    // Draws the last frame into `client` of `dc`: fitted with its aspect kept, centred, the
    // rest black. False (nothing drawn) while there is no frame. UI thread (the paint handler).
    bool PaintFrame(HDC dc, const RECT& client) const;
    // The last frame decoded whole (top-down 24-bit rows, blue, green, red) when it arrived
    // within `maxAgeMs`; false otherwise. Any thread but the stream's.
    bool CopyWholeFrame(std::vector<BYTE>& bgr, int& width, int& height, long long maxAgeMs) const;

    // The recording's writer, opened (Mp4FragmentWriter::Open) by the caller; null ends the
    // hand-over. A writer set while one is there replaces it (the old one is returned).
    std::unique_ptr<Mp4FragmentWriter> SetRecorder(std::unique_ptr<Mp4FragmentWriter> writer);
    std::unique_ptr<Mp4FragmentWriter> TakeRecorder() { return SetRecorder(nullptr); }
    // Whether the writer in use failed (a full disk), with its reason.
    bool RecorderFailed(std::string* reason = nullptr) const;

private:
    void Run();
    // `keptUp`: reading the frame waited for the camera (nothing was queued in the connection).
    void OnFrame(JpegFrameDecoder& decoder, AVPacket* packet, Clock::time_point arrival,
                 bool keptUp);
    static int Interrupted(void* self);

    const std::string m_url;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_running{false};
    std::atomic<HWND> m_window{nullptr};
    std::atomic<int> m_areaWidth{0}, m_areaHeight{0};
    std::atomic<int> m_fullWidth{0}, m_fullHeight{0};
    std::atomic<unsigned long long> m_frames{0}, m_decoded{0};
    mutable std::atomic<unsigned long long> m_painted{0};
    std::atomic<long long> m_lastArrivalUs{-1}; // steady clock, microseconds
    // One repaint at a time: set when one is queued, cleared by the paint that serves it.
    mutable std::atomic<bool> m_repaintQueued{false};

    // The stream thread's own: the buffer being decoded into, the JPEG bytes about to be kept.
    std::vector<BYTE> m_decoding, m_jpeg;

    // The last frame, read by the UI thread.
    mutable std::mutex m_lock;
    std::vector<BYTE> m_shown;
    int m_shownWidth = 0, m_shownHeight = 0;
    unsigned long long m_shownNumber = 0;
    // The shown frame went to a window that has not painted it yet; that window painted within
    // kPaintWait the last time it was waited for. A paint clears the one, sets the other and
    // wakes the stream's thread (m_paint).
    mutable bool m_unpainted = false, m_windowPaints = true;
    mutable std::condition_variable m_paint;
    std::vector<BYTE> m_kept; // the last frame's JPEG data
    Clock::time_point m_keptArrival{};

    mutable std::mutex m_recordLock;
    std::unique_ptr<Mp4FragmentWriter> m_recorder;
};

} // namespace wifi
