#include "wifi/LiveStream.h"

#include "wifi/FittedFrame.h"

#include "wifi/StreamJpeg.h"

#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/WinUser.h"

#include "wifi/LibAv.h"

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <string>
#include <utility>

namespace wifi {

namespace {

// How long a frame waits at most for room in a full queue.
constexpr auto kPaintWait = std::chrono::milliseconds(100);
// A read that took this long waited for the camera's bytes; a shorter one found them queued.
constexpr auto kReadWaited = std::chrono::milliseconds(1);
// The time a frame stays on the screen before a queued one replaces it, half the camera's
// frame interval within these bounds: the shortest timer the window layer runs, and a frame of
// a 60 Hz screen, as a shorter stay could be missed by the screen altogether.
constexpr auto kShortestShowMin = std::chrono::milliseconds(10);
constexpr auto kShortestShowMax = std::chrono::milliseconds(17);
// A timer may fire this much early; a paint within it counts as on time.
constexpr auto kTimerSlack = std::chrono::milliseconds(2);

// The paced repaint: once, then the timer is gone. It touches nothing but the window, so it
// is harmless when the stream went meanwhile.
void RepaintWhenDue(HWND window, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(window, id);
    ::InvalidateRect(window, nullptr, FALSE);
}

long long Microseconds(LiveStream::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The test's silence clock (LiveStream::UseTestSilenceClock): whether it is on, and where it
// stands (set before it is switched on, so that a look that finds it on finds its time).
std::atomic<bool> g_testSilenceClock{false};
std::atomic<LiveStream::Clock::rep> g_testSilenceNow{0};
std::atomic<unsigned long long> g_silenceLooks{0};

// The moment `now` of the steady clock on the silence clock.
LiveStream::Clock::time_point OnSilenceClock(LiveStream::Clock::time_point now) {
    if (!g_testSilenceClock.load())
        return now;
    return LiveStream::Clock::time_point(LiveStream::Clock::duration(g_testSilenceNow.load()));
}

} // namespace

LiveStream::LiveStream(std::string url) : m_url(std::move(url)) {}

LiveStream::~LiveStream() {
    Stop();
}

void LiveStream::Start() {
    if (m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void LiveStream::Stop() {
    {
        // Under the lock: a hand-over waiting for a paint sees the flag or the wake-up.
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_paint.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void LiveStream::SetShownSize(int width, int height) {
    m_areaWidth.store(width);
    m_areaHeight.store(height);
}

// FFmpeg asks on the thread that waits, at each read and every 100 ms of a wait.
int LiveStream::Interrupted(void* self) {
    auto* stream = static_cast<LiveStream*>(self);
    if (stream->m_stop.load())
        return 1;
    if (stream->m_waitingSince == Clock::time_point{})
        return 0;
    // Counted (only for a test's clock) before the look: a test that moved the clock and then
    // counted the looks waits for one that saw the clock moved.
    if (g_testSilenceClock.load())
        g_silenceLooks.fetch_add(1);
    if (SilenceClockNow() - stream->m_waitingSince < kSilence)
        return 0;
    stream->m_silent = true;
    return 1;
}

LiveStream::Clock::time_point LiveStream::SilenceClockNow() {
    return OnSilenceClock(Clock::now());
}

void LiveStream::UseTestSilenceClock(bool on) {
    if (on && !g_testSilenceClock.load())
        g_testSilenceNow.store(Clock::now().time_since_epoch().count());
    g_testSilenceClock.store(on);
}

void LiveStream::AdvanceTestSilenceClock(Clock::duration by) {
    g_testSilenceNow.fetch_add(std::max(by, Clock::duration::zero()).count());
}

unsigned long long LiveStream::SilenceClockLooks() {
    return g_silenceLooks.load();
}

// ---- The stream's thread ----

void LiveStream::Run() {
    pthread_setname_np(pthread_self(), "wifi-stream");
    const End end = m_stop.load() ? End::Stopped : Read();
    {
        // A recording still fed ends with the connection; its owner closes it. One that waits
        // for its next file gets it with the frames kept for it, and that file ends here too
        // (ContinueRecorder).
        std::lock_guard lock(m_recordLock);
        if (end != End::Stopped) {
            m_connectionEnded = true;
            m_connectionEndedAt = Clock::now();
        }
        if (m_connectionEnded && m_recorder && !m_endedRecorder) {
            m_endedRecorder = std::move(m_recorder);
            m_endedRecorderAt = m_connectionEndedAt;
        }
    }
    m_end = end;
    m_running = false;
    if (end != End::Stopped)
        PostEvent();
}

LiveStream::End LiveStream::Read() {
    // FFmpeg's libraries come with the first stream; without them it fails as a camera that
    // cannot be reached.
    const LibAv* av = LoadLibAv();
    if (!av)
        return End::Unreachable;
    AVIOContext* connection = nullptr;
    AVDictionary* options = nullptr;
    av->av_dict_set(&options, "seekable", "0", 0);
    // The request, and then each read, waits for the camera at most kSilence: the interrupt
    // callback ends the wait, as it measures it on the silence clock (FFmpeg's own time-out
    // would measure it on the real one only).
    const AVIOInterruptCB interrupt{&LiveStream::Interrupted, this};
    HttpErrorLine errorLine;
    m_waitingSince = SilenceClockNow();
    const int opened =
        av->avio_open2(&connection, m_url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    m_waitingSince = {};
    av->av_dict_free(&options);
    // An answer whose status line has no valid code is no HTTP, whatever FFmpeg made of its
    // code (it reads "4294967796" as 500, "5000" as a success): the camera's line says what came.
    if (errorLine.NotHttp()) {
        if (opened >= 0)
            av->avio_closep(&connection);
        // Before the end is published (m_end, m_running): read once it is.
        m_endStatus = errorLine.NotHttpLine();
        m_endCode = opened < 0 ? opened : AVERROR_INVALIDDATA;
        return m_stop.load() ? End::Stopped : End::NotHttp;
    }
    if (opened < 0) {
        // Before the end is published (m_end, m_running): read once it is. A silence ends it
        // with the code FFmpeg's own time-out gives.
        m_endStatus = errorLine.Text();
        m_endCode = m_silent ? AVERROR(ETIMEDOUT) : opened;
        if (m_stop.load())
            return End::Stopped;
        return HttpStatus(opened).empty() ? End::Unreachable : End::Refused;
    }
    // Each read hands on what has come, however little, so that a picture is passed on as soon
    // as its last byte is in.
    StreamParts parts([&](BYTE* data, int size) {
        if (m_stop.load())
            return AVERROR_EXIT;
        m_waitingSince = SilenceClockNow();
        const int n = av->avio_read_partial(connection, data, size);
        m_waitingSince = {};
        if (n < 0 && m_silent)
            return AVERROR(ETIMEDOUT);
        return n == AVERROR_EOF ? 0 : n;
    });
    JpegFrameDecoder decoder;
    End end = End::Lost;
    for (;;) {
        const Clock::time_point asked = Clock::now();
        const StreamParts::Result result = parts.Next(m_jpeg);
        if (m_stop.load()) {
            end = End::Stopped;
            break;
        }
        if (result != StreamParts::Result::Part) {
            if (result == StreamParts::Result::TooLarge)
                end = End::TooLarge;
            else if (result == StreamParts::Result::Failed)
                m_endCode = parts.Error();
            break;
        }
        const Clock::time_point arrival = Clock::now();
        OnFrame(decoder, arrival, arrival - asked >= kReadWaited);
    }
    // A part that ended the connection by its size is not kept.
    std::vector<BYTE>().swap(m_jpeg);
    av->avio_closep(&connection);
    return end;
}

void LiveStream::PostEvent() const {
    if (m_eventWindow)
        ::PostMessage(m_eventWindow, m_eventMessage, 0, 0);
}

void LiveStream::OnFrame(JpegFrameDecoder& decoder, Clock::time_point arrival, bool keptUp) {
    int width = 0, height = 0, fullWidth = 0, fullHeight = 0;
    if (!decoder.DecodeScaled(m_jpeg.data(), m_jpeg.size(), m_areaWidth.load(), m_areaHeight.load(),
                              m_decoding, width, height, fullWidth, fullHeight))
        return; // not a whole picture: neither shown nor recorded
    const unsigned long long size =
        (static_cast<unsigned long long>(fullWidth) << 32) | static_cast<unsigned>(fullHeight);
    bool event = m_fullSize.exchange(size) != size;
    m_decoded.fetch_add(1);
    const HWND window = m_window.load();
    bool repaint = false;
    std::vector<std::vector<BYTE>> freed;
    {
        std::unique_lock lock(m_lock);
        if (window)
            WaitForTheWindow(lock, keptUp);
        const Clock::time_point now = Clock::now();
        if (m_keptArrival != Clock::time_point{})
            m_shortestShow = std::clamp<Clock::duration>((arrival - m_keptArrival) / 2,
                                                         kShortestShowMin, kShortestShowMax);
        // The window was up to date: the frame on the screen had its time (WaitForTheWindow)
        // and is done with, and this one is the next to paint.
        const bool upToDate = m_frontPainted && m_queue.size() == 1 && now >= m_nextDue;
        m_queue.push_back(Frame{std::move(m_decoding), width, height, m_frames.load() + 1});
        if (upToDate) {
            Recycle(std::move(m_queue.front().pixels), freed);
            m_queue.pop_front();
            m_frontPainted = false;
        }
        // Beyond the queue's length the oldest frame not painted yet goes (without a window
        // the newest only is kept).
        while (Unpainted() > (window ? kQueuedFrames : 1)) {
            const auto oldest = m_queue.begin() + (m_frontPainted ? 1 : 0);
            Recycle(std::move(oldest->pixels), freed);
            m_queue.erase(oldest);
        }
        // A repaint when the next frame to paint is the first: otherwise the paint of the
        // frame on the screen set the timer for the next one, and a second request would only
        // paint that frame again. Should the timer not come (a window's timers held up), the
        // request is made once the next paint is long overdue.
        repaint = window && (!m_frontPainted || now >= m_nextDue + kPaintWait);
        m_decoding.swap(m_spare);
        // The JPEG bytes are kept as they were read, in a buffer of this thread's; the one
        // kept before comes back for the next read.
        m_kept.swap(m_jpeg);
        m_keptArrival = arrival;
        m_keptAgeFrom = OnSilenceClock(arrival);
    }
    freed.clear();
    m_lastArrivalUs.store(Microseconds(OnSilenceClock(arrival)));
    m_frames.fetch_add(1);
    if (repaint && !m_repaintQueued.exchange(true))
        ::InvalidateRect(window, nullptr, FALSE);

    {
        // m_kept is changed by this thread only, so it is read here without m_lock.
        std::lock_guard lock(m_recordLock);
        const FramePace before = m_pace;
        m_pace.Arrived(arrival);
        if (RecordLocked(m_kept.data(), m_kept.size(), fullWidth, fullHeight, arrival, before))
            event = true;
    }
    if (event)
        PostEvent();
}

bool LiveStream::RecordLocked(const BYTE* data, size_t size, int width, int height,
                              Clock::time_point arrival, const FramePace& before) {
    bool setAside = false;
    if (m_recorder && !m_recorder->Takes(width, height) && !m_endedRecorder) {
        // The file's track has one size: it ends with the frame before this one, which is the
        // first of the next file.
        m_endedRecorder = std::move(m_recorder);
        m_endedRecorderAt = arrival;
        m_keepForNextFile = true;
        m_nextFile.clear();
        m_nextFileBytes = 0;
        m_nextFilePace = before;
        setAside = true;
    }
    if (m_recorder) {
        // A write that failed (a full disk) ends the file at that frame: the writer is set
        // aside at once, so that its owner ends the recording and says why now, not when it
        // next looks. Later frames are not kept: no next file follows a failed one.
        if (!m_recorder->Write(data, size, width, height, arrival) && m_recorder->Failed() &&
            !m_endedRecorder) {
            m_endedRecorder = std::move(m_recorder);
            m_endedRecorderAt = arrival;
            setAside = true;
        }
    } else if (m_keepForNextFile && m_nextFileBytes + size <= kNextFileBytes) {
        m_nextFile.push_back(
            Recorded{std::vector<BYTE>(data, data + size), width, height, arrival});
        m_nextFileBytes += size;
    }
    return setAside;
}

void LiveStream::WaitForTheWindow(std::unique_lock<std::mutex>& lock, bool keptUp) {
    if (Unpainted() >= kQueuedFrames) {
        // A full queue: the oldest frame's paint makes room, unless the stream is behind the
        // camera (waiting would let its delay grow) or the window did not paint the last time.
        if (keptUp && m_windowPaints && !m_paint.wait_for(lock, kPaintWait, [&] {
                return Unpainted() < kQueuedFrames || m_stop.load();
            }))
            m_windowPaints = false;
    } else if (m_frontPainted && m_queue.size() == 1) {
        // The window painted its last frame a moment ago and has nothing else queued, so no
        // paint of its own follows: this frame waits for that frame's time on the screen and
        // then asks for its paint.
        m_paint.wait_until(lock, m_nextDue, [&] { return m_stop.load(); });
    }
}

void LiveStream::Recycle(std::vector<BYTE>&& pixels, std::vector<std::vector<BYTE>>& freed) {
    if (m_spare.empty())
        m_spare = std::move(pixels);
    else
        freed.push_back(std::move(pixels));
}

// ---- Any thread ----

long long LiveStream::MillisecondsSinceFrame() const {
    const long long last = m_lastArrivalUs.load();
    if (last < 0)
        return -1;
    return (Microseconds(SilenceClockNow()) - last) / 1000;
}

bool LiveStream::VideoSize(int& width, int& height) const {
    const unsigned long long size = m_fullSize.load();
    const int w = static_cast<int>(size >> 32), h = static_cast<int>(size & 0xFFFFFFFFu);
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

bool LiveStream::CopyKeptFrame(std::vector<BYTE>& jpeg, long long maxAgeMs) const {
    std::lock_guard lock(m_lock);
    if (m_kept.empty() || SilenceClockNow() - m_keptAgeFrom > std::chrono::milliseconds(maxAgeMs))
        return false;
    jpeg = m_kept;
    return true;
}

bool LiveStream::CopyWholeFrame(std::vector<BYTE>& bgr, int& width, int& height,
                                long long maxAgeMs) const {
    // The JPEG bytes only are copied under the lock; the decoding follows outside it.
    std::vector<BYTE> jpeg;
    if (!CopyKeptFrame(jpeg, maxAgeMs))
        return false;
    JpegFrameDecoder decoder;
    return decoder.DecodeWhole(jpeg.data(), jpeg.size(), bgr, width, height);
}

std::vector<LiveStream::Recorded>
LiveStream::SwapRecorderLocked(std::unique_ptr<Mp4FragmentWriter>& writer, const FramePace& pace) {
    if (writer)
        writer->FollowPace(pace);
    std::swap(writer, m_recorder);
    m_keepForNextFile = false;
    m_nextFileBytes = 0;
    return std::exchange(m_nextFile, {});
}

std::unique_ptr<Mp4FragmentWriter>
LiveStream::SetRecorder(std::unique_ptr<Mp4FragmentWriter> writer) {
    std::vector<Recorded> dropped; // freed outside the lock
    {
        std::lock_guard lock(m_recordLock);
        dropped = SwapRecorderLocked(writer, m_pace);
    }
    return writer;
}

std::unique_ptr<Mp4FragmentWriter>
LiveStream::ContinueRecorder(std::unique_ptr<Mp4FragmentWriter> writer) {
    std::vector<Recorded> kept;
    bool event = false;
    {
        // Under the lock throughout: the stream's thread hands on its next frame after these.
        std::lock_guard lock(m_recordLock);
        FramePace pace = m_nextFilePace;
        kept = SwapRecorderLocked(writer, pace);
        for (const Recorded& frame : kept) {
            event |= RecordLocked(frame.jpeg.data(), frame.jpeg.size(), frame.width, frame.height,
                                  frame.arrival, pace);
            pace.Arrived(frame.arrival);
        }
        if (m_connectionEnded && m_recorder && !m_endedRecorder) {
            m_endedRecorder = std::move(m_recorder);
            m_endedRecorderAt = m_connectionEndedAt;
            event = true;
        }
    }
    if (event)
        PostEvent();
    return writer;
}

std::unique_ptr<Mp4FragmentWriter> LiveStream::TakeEndedRecorder(Clock::time_point* endedAt) {
    std::lock_guard lock(m_recordLock);
    if (endedAt)
        *endedAt = m_endedRecorderAt;
    return std::move(m_endedRecorder);
}

std::string LiveStream::EndStatus() const {
    const End end = m_end.load();
    if (end == End::NotHttp)
        return m_endStatus;
    if (end != End::Refused)
        return {};
    return m_endStatus.empty() ? HttpStatus(m_endCode.load()) : m_endStatus;
}

bool LiveStream::RecorderStarted(Clock::time_point* firstArrival) const {
    std::lock_guard lock(m_recordLock);
    if (!m_recorder || !m_recorder->Started())
        return false;
    if (firstArrival)
        *firstArrival = m_recorder->FirstArrival();
    return true;
}

bool LiveStream::RecorderResized() const {
    std::lock_guard lock(m_recordLock);
    return m_endedRecorder != nullptr && m_keepForNextFile;
}

std::string LiveStream::HttpStatus(int code) {
    switch (code) {
    case AVERROR_HTTP_BAD_REQUEST:
        return "400 Bad Request";
    case AVERROR_HTTP_UNAUTHORIZED:
        return "401 Unauthorized";
    case AVERROR_HTTP_FORBIDDEN:
        return "403 Forbidden";
    case AVERROR_HTTP_NOT_FOUND:
        return "404 Not Found";
#ifdef AVERROR_HTTP_TOO_MANY_REQUESTS
    case AVERROR_HTTP_TOO_MANY_REQUESTS:
        return "429 Too Many Requests";
#endif
    // FFmpeg's client names the other statuses by their class only.
    case AVERROR_HTTP_OTHER_4XX:
        return "4xx Client Error";
    case AVERROR_HTTP_SERVER_ERROR:
        return "5xx Server Error";
    default:
        return {};
    }
}

bool LiveStream::RecorderFailed(std::string* reason) const {
    std::lock_guard lock(m_recordLock);
    for (const Mp4FragmentWriter* writer : {m_recorder.get(), m_endedRecorder.get()})
        if (writer && writer->Failed()) {
            if (reason)
                *reason = writer->Error();
            return true;
        }
    return false;
}

// ---- The UI thread ----

bool LiveStream::PaintFrame(HDC dc, const RECT& client) {
    // Frames handed over from now on queue a paint of their own.
    m_repaintQueued.store(false);
    std::vector<std::vector<BYTE>> freed;
    Clock::duration untilNext{};
    bool painted = false;
    {
        std::lock_guard lock(m_lock);
        const Clock::time_point now = Clock::now();
        // The frame on the screen had its time: the next one takes its place.
        if (m_frontPainted && m_queue.size() > 1 && now + kTimerSlack >= m_nextDue) {
            Recycle(std::move(m_queue.front().pixels), freed);
            m_queue.pop_front();
            m_frontPainted = false;
        }
        if (m_queue.empty())
            return false;
        const Frame& frame = m_queue.front();
        // The decoded size is the shown one or larger (the next reduced scale above it, or the
        // whole frame): one put, unscaled or shrunk.
        painted = PaintFittedFrame(dc, client, frame.pixels.data(), frame.width, frame.height,
                                   frame.width, frame.height);
        if (painted) {
            m_windowPaints = true;
            if (!m_frontPainted) {
                m_painted.store(frame.number);
                m_frontPainted = true;
                m_nextDue = now + m_shortestShow;
                // Under the lock, so that the stream's thread, between its look and its wait,
                // cannot miss it; it runs on once the lock is let go.
                m_paint.notify_all();
            }
            if (m_queue.size() > 1)
                untilNext = m_nextDue - now;
        }
    }
    // The next queued frame's paint, once this one had its time.
    if (const HWND window = m_window.load(); window && untilNext > Clock::duration::zero())
        ::SetTimer(
            window, kRepaintTimer,
            static_cast<UINT>(std::chrono::ceil<std::chrono::milliseconds>(untilNext).count()),
            &RepaintWhenDue);
    return painted;
}

} // namespace wifi
