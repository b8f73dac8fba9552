// The camera's live stream as the live view shows and records it: one connection, read on a
// thread of its own ("wifi-stream") with libavformat's HTTP client and split into its pictures
// by StreamParts (each frame is handed on as soon as its bytes are in; a part larger than any
// picture, StreamParts::kLargestPart, ends the connection, so a broken or hostile camera cannot
// grow the program's memory). The UI thread never waits for the network: Stop interrupts a
// connect or a read at once (the connection's interrupt callback) and joins the thread. A
// connection on which nothing comes for kSilence counts as lost: the same callback measures the
// silence, on a clock a test can move (SilenceClockNow).
//
// Each frame, on the stream's thread:
//   1. is decoded once, at the size it is shown (StreamJpeg's scaled decoding for the area
//      SetShownSize last gave), into the stream's own buffer;
//   2. is handed over whole under m_lock into a short queue of frames for the output window:
//      the decoded buffer moves into the queue and a buffer the window is done with comes
//      back, no pixel is copied; the frame's JPEG bytes are kept for whoever needs the whole
//      picture. The UI thread paints in the window's paint handler under the same lock, one
//      frame per paint with one put (PaintFrame), oldest first, so a UI thread held up for a
//      moment (a busy machine) paints the frames that came meanwhile afterwards, in order.
//      Each frame stays on the screen for a short time (half the camera's frame interval,
//      10-17 ms) before the next queued one replaces it, so that it is seen: the queue drains
//      at twice the camera's rate and its delay shrinks again. A repaint is queued for a
//      frame when it is the next to paint (InvalidateRect, safe from any thread; one at a
//      time), and for the following queued one by the paint itself (a one-shot timer of the
//      window, kRepaintTimer; should that not come, the stream asks once it is long overdue). At
//      most kQueuedFrames wait to be painted: when the queue is full the next frame waits for a
//      paint, up to kPaintWait, only while the stream keeps up with the camera (its read waited for
//      the camera's bytes) and the window painted within kPaintWait the last time it was waited
//      for; otherwise the oldest unpainted frame is dropped, so a window that paints too slowly or
//      not at all (hidden, a modal loop) shows the newest frames with a delay of at most the
//      queue's length and never holds up the stream or the recording;
//   3. goes, as it came, to the recording when one is set (under m_recordLock). A frame of
//      another size than the recording's file holds is not written into it: the writer is set
//      aside for its owner (TakeEndedRecorder), who ends the file there and may go on in a new
//      one (ContinueRecorder). Until then that frame and those after it are kept for the new
//      file, which begins with the frame that showed the new size: none is lost while the owner
//      makes the file. A writer whose write failed (a full disk) is set aside at that frame
//      too, and nothing is kept after it: its owner, told at once, ends the recording.
//
// A snapshot or a frozen frame asks for the whole picture (CopyWholeFrame): the kept JPEG bytes are
// decoded at full size on the caller's thread, outside the lock; or it takes those bytes only
// (CopyKeptFrame) and has them decoded on a thread of its own.
//
// Recording follows capture/AviRecorder's pattern: the writer is opened by the UI thread
// before it is handed over (SetRecorder), fed here, and taken back under the lock
// (TakeRecorder) before it is closed, so a frame never reaches a writer that is gone and a
// frame being written when the recording ends finishes first.
//
// The stream ends when the camera closes the connection or fails; it does not connect again
// by itself (its owner does, with a new stream), and a recording's writer still set then is set
// aside as at a change of size. The owner learns of these events from a message posted to a
// window of its choice (SetEventWindow). The destructor stops it; when it returns no callback
// of the thread runs any more.
#pragma once

#include "wifi/Mp4FragmentWriter.h"
#include "wifi/StreamParts.h"

#include "platform/win/WinTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    // The one-shot timer the stream sets on its output window for the paint of the next queued
    // frame; the window must not use this id for a timer of its own.
    static constexpr UINT_PTR kRepaintTimer = 0x4C53;
    // Frames handed over at most to the output window that it has not painted yet.
    static constexpr size_t kQueuedFrames = 3;

    // The window whose client area shows the frames (null: none). Any thread.
    void SetOutputWindow(HWND window) { m_window.store(window); }
    // The window told of the stream's events by `message` posted to it (null: none): the
    // picture's size became known or changed (VideoSize), a recording's writer was set aside
    // (TakeEndedRecorder; RecorderFailed), the connection ended by itself (Ending). Several
    // events may come as one message; the handler looks at the stream's state. Before Start.
    void SetEventWindow(HWND window, UINT message) {
        m_eventWindow = window;
        m_eventMessage = message;
    }

    // How long a connection may bring nothing before it counts as lost: a request without an
    // answer, or a read that waits this long for the camera's bytes.
    static constexpr std::chrono::seconds kSilence{10};

    // The clock the silence and a frame's age (MillisecondsSinceFrame) are measured on: the
    // steady clock, or for a test a clock that stands still from the moment it is switched on
    // (UseTestSilenceClock) and moves only by AdvanceTestSilenceClock, so that the test sees
    // what kSilence brings without waiting for it. Switched off it is the steady clock again.
    // SilenceClockLooks counts how often the streams' threads looked at the test's clock for
    // the silence, so that a test that moved it waits for the next look, not for time to pass.
    // Any thread.
    static Clock::time_point SilenceClockNow();
    static void UseTestSilenceClock(bool on = true);
    static void AdvanceTestSilenceClock(Clock::duration by);
    static unsigned long long SilenceClockLooks();

    // Why the connection ended.
    enum class End {
        None,        // it runs, or has not started
        Stopped,     // Stop
        Lost,        // the camera closed it, it broke, or nothing came for kSilence
        Unreachable, // no connection to the camera
        Refused,     // the camera answered with an HTTP error (HttpStatus of EndCode)
        NotHttp,     // the camera's answer is no valid HTTP (its status line has no valid code)
        TooLarge,    // a part larger than any picture (StreamParts::kLargestPart)
    };
    End Ending() const { return m_end.load(); }
    // FFmpeg's code of the failure that ended it (0 when none).
    int EndCode() const { return m_endCode.load(); }
    // The HTTP status an error code of FFmpeg's HTTP client stands for ("401 Unauthorized",
    // "5xx Server Error"); empty for other codes.
    static std::string HttpStatus(int code);
    // The status the camera answered when it refused the stream, as it sent it ("500 Internal
    // Server Error"), or HttpStatus of EndCode where its line was not seen; for an answer that
    // is no valid HTTP, its status line. Printable and cut as HttpStatusLine shows it; empty
    // unless Ending() is Refused or NotHttp.
    std::string EndStatus() const;
    // The size the picture is shown in, for the next frames' decoding. Any thread.
    void SetShownSize(int width, int height);

    // True from Start until the connection ended (the camera closed it, failed or never
    // answered with a stream) or Stop.
    bool Running() const { return m_running.load(); }
    // Frames handed over since Start.
    unsigned long long FrameCount() const { return m_frames.load(); }
    // Frames decoded since Start: those handed over and one that may wait for the window (room
    // in the queue, or the time on the screen of the frame before).
    unsigned long long FramesDecoded() const { return m_decoded.load(); }
    // The number (counted from 1 since Start) of the frame PaintFrame drew last; 0 before.
    unsigned long long PaintedFrame() const { return m_painted.load(); }
    // Milliseconds since the last frame arrived; -1 before the first.
    long long MillisecondsSinceFrame() const;
    // The picture's own size (the camera's frame), known from the first frame on.
    bool VideoSize(int& width, int& height) const;

    // Draws the oldest frame not painted yet (once its predecessor had its time on the
    // screen), else the last one painted, into `client` of `dc`: fitted with its aspect kept,
    // centred, the rest black. False (nothing drawn) while there is no frame. UI thread (the
    // paint handler of the output window).
    bool PaintFrame(HDC dc, const RECT& client);
    // The last frame decoded whole (top-down 24-bit rows, blue, green, red) when it arrived
    // within `maxAgeMs` (its age on the clock of MillisecondsSinceFrame); false otherwise. Any
    // thread but the stream's.
    bool CopyWholeFrame(std::vector<BYTE>& bgr, int& width, int& height, long long maxAgeMs) const;
    // The last frame's JPEG bytes as they came, when it arrived within `maxAgeMs` (as above);
    // false otherwise. Only a copy under the lock: for a caller that decodes it elsewhere (a
    // snapshot's writer). Any thread but the stream's.
    bool CopyKeptFrame(std::vector<BYTE>& jpeg, long long maxAgeMs) const;

    // The recording's writer, opened (Mp4FragmentWriter::Open) by the caller; null ends the
    // hand-over. A writer set while one is there replaces it (the old one is returned). Frames
    // kept for a next file (ContinueRecorder) are let go: the recording they belong to ended,
    // or a new one begins.
    std::unique_ptr<Mp4FragmentWriter> SetRecorder(std::unique_ptr<Mp4FragmentWriter> writer);
    std::unique_ptr<Mp4FragmentWriter> TakeRecorder() { return SetRecorder(nullptr); }
    // The writer of the recording's next file after one set aside at a change of size: it is
    // given, before any later frame, the frame of the new size that ended the file before and
    // the frames that came since (at most kNextFileBytes of them), each with its own arrival.
    // Should they change size again it is set aside at once, as by the stream's thread; should
    // the connection have ended meanwhile, it is set aside with the connection's end. Returns
    // the writer in use before (none, as a rule).
    std::unique_ptr<Mp4FragmentWriter> ContinueRecorder(std::unique_ptr<Mp4FragmentWriter> writer);
    // The JPEG bytes kept at most for a next file: the frames of a few seconds, which the owner
    // takes within a moment.
    static constexpr size_t kNextFileBytes = size_t{32} << 20;
    // The writer the stream stopped feeding by itself, at a frame of another size or at the end
    // of the connection, and when its last frame ended (the time for its Close); null when
    // there is none. The owner closes it. Frames kept for a next file stay kept.
    std::unique_ptr<Mp4FragmentWriter> TakeEndedRecorder(Clock::time_point* endedAt = nullptr);
    // Whether a writer was set aside at a change of size and waits for its owner: the frames
    // since are kept for the next file (ContinueRecorder), also when the connection ended after
    // them.
    bool RecorderResized() const;
    // Whether the writer in use took a frame (Mp4FragmentWriter::Started), and when that frame
    // arrived.
    bool RecorderStarted(Clock::time_point* firstArrival = nullptr) const;
    // Whether the writer in use, or the one set aside for its owner, failed (a full disk), with
    // its reason. A writer is set aside at its first failed write, and the owner told.
    bool RecorderFailed(std::string* reason = nullptr) const;

private:
    void Run();
    // Connects and reads until the connection ends: why.
    End Read();
    // The part just read into m_jpeg. `keptUp`: reading it waited for the camera (nothing was
    // queued in the connection).
    void OnFrame(JpegFrameDecoder& decoder, Clock::time_point arrival, bool keptUp);
    void PostEvent() const;
    // Under m_lock, on the stream's thread: waits for room in a full queue or for the frame
    // on the screen to have had its time.
    void WaitForTheWindow(std::unique_lock<std::mutex>& lock, bool keptUp);
    // Under m_lock: the frames in the queue not painted yet.
    size_t Unpainted() const { return m_queue.size() - (m_frontPainted ? 1 : 0); }
    // Under m_lock: a frame's buffer taken out of the queue becomes the spare one, or goes to
    // `freed`, to be freed once the lock is let go.
    void Recycle(std::vector<BYTE>&& pixels, std::vector<std::vector<BYTE>>& freed);
    static int Interrupted(void* self);

    const std::string m_url;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_running{false};
    std::atomic<HWND> m_window{nullptr};
    HWND m_eventWindow = nullptr;
    UINT m_eventMessage = 0;
    std::atomic<int> m_areaWidth{0}, m_areaHeight{0};
    // The picture's size, width in the upper half: both change together.
    std::atomic<unsigned long long> m_fullSize{0};
    std::atomic<End> m_end{End::None};
    std::atomic<int> m_endCode{0};
    // The status line of a refusal or of an answer that is no HTTP; written by the stream's
    // thread before m_end.
    std::string m_endStatus;
    std::atomic<unsigned long long> m_frames{0}, m_decoded{0}, m_painted{0};
    std::atomic<long long> m_lastArrivalUs{-1}; // SilenceClockNow, microseconds
    // One repaint at a time: set when one is queued, cleared by the paint that serves it.
    std::atomic<bool> m_repaintQueued{false};

    // The stream thread's own: the buffer being decoded into, the JPEG bytes read (about to be
    // kept); since when (SilenceClockNow) the connection waits for the camera, and whether
    // that wait ended it.
    std::vector<BYTE> m_decoding, m_jpeg;
    Clock::time_point m_waitingSince{};
    bool m_silent = false;

    struct Frame {
        std::vector<BYTE> pixels;
        int width = 0, height = 0;
        unsigned long long number = 0;
    };
    // Under m_lock: the frames for the window, oldest first. The first one is on the screen
    // (m_frontPainted) or the next to paint; the others wait to be painted. Only the newest
    // is kept when no window is set.
    mutable std::mutex m_lock;
    std::deque<Frame> m_queue;
    bool m_frontPainted = false;
    // The frame after the one on the screen may replace it from then on.
    Clock::time_point m_nextDue{};
    // How long a frame stays on the screen at least before a queued one replaces it.
    Clock::duration m_shortestShow{};
    // The window painted within kPaintWait the last time a full queue waited for it.
    bool m_windowPaints = true;
    // Woken by each frame painted for the first time, and by Stop.
    std::condition_variable m_paint;
    // A pixel buffer the window is done with, for the next frame's decoding.
    std::vector<BYTE> m_spare;
    std::vector<BYTE> m_kept; // the last frame's JPEG data
    Clock::time_point m_keptArrival{};
    // Its arrival on the clock a frame's age is measured on (SilenceClockNow).
    Clock::time_point m_keptAgeFrom{};

    // A frame as it came, for the recording.
    struct Recorded {
        std::vector<BYTE> jpeg;
        int width = 0, height = 0;
        Clock::time_point arrival{};
    };
    // Under m_recordLock: a frame to the writer in use; one of another size sets it aside
    // (true: the owner is to be told). `before`: the pace of the frames before this one.
    bool RecordLocked(const BYTE* data, size_t size, int width, int height,
                      Clock::time_point arrival, const FramePace& before);
    // Under m_recordLock: `writer` (following `pace` from its first frame) takes the place of
    // the one in use, which it receives; the frames kept for a next file are handed back.
    std::vector<Recorded> SwapRecorderLocked(std::unique_ptr<Mp4FragmentWriter>& writer,
                                             const FramePace& pace);

    mutable std::mutex m_recordLock;
    std::unique_ptr<Mp4FragmentWriter> m_recorder;
    std::unique_ptr<Mp4FragmentWriter> m_endedRecorder;
    Clock::time_point m_endedRecorderAt{};
    // From a writer set aside at a change of size until the owner hands the next one (or ends
    // the recording): the frames since, for the next file, and their bytes.
    bool m_keepForNextFile = false;
    std::vector<Recorded> m_nextFile;
    size_t m_nextFileBytes = 0;
    // The pace of every frame handed on, and of those before the first kept for a next file:
    // each file follows the pace of the frames before it (Mp4FragmentWriter::FollowPace).
    FramePace m_pace, m_nextFilePace;
    // The connection has ended (the stream's thread is done with the recording), and when.
    bool m_connectionEnded = false;
    Clock::time_point m_connectionEndedAt{};
};

} // namespace wifi
