#include "capture/GrabberCallbacks.h"

#include "capture/AviRecorder.h"
#include "capture/CaptureWnd.h"

#include "platform/capture/Poster.h"
#include "platform/win/core/Memory.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>

CStillGrabberCallback g_stillGrabberCallback;
CFrameGrabberCallback g_frameGrabberCallback;

std::mutex g_frameLock;
BITMAPINFOHEADER g_streamInfo{};
BITMAPINFOHEADER g_frameInfo{};
RECT g_frameRect{};
BYTE* g_frameBuffer = nullptr;
int g_frameBufferCapacity = 0;
double g_frameSampleTime = 0;
std::atomic<int> g_snapshotRequest{0};
std::atomic<int> g_snapshotAsks{0};
unsigned long long g_handOvers = 0;

BITMAPINFOHEADER FrameHeader(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 3u;
    return header;
}

namespace {
// Written under g_frameLock: a reader waits for a copy of the frame now coming (also read
// without the lock, before a frame is decoded, to ask for it whole), and the copies made so
// far, by which the reader knows that its copy was made.
std::atomic<bool> g_frameCopyWanted{false};
unsigned long long g_frameCopies = 0;
std::condition_variable g_frameCopied;

// Whether the copy is a whole frame of the size now coming. Call with g_frameLock held.
bool CopyHasStreamSize() {
    return g_frameBuffer && g_frameInfo.biWidth == g_streamInfo.biWidth &&
           g_frameInfo.biHeight == g_streamInfo.biHeight &&
           g_frameInfo.biSizeImage == g_streamInfo.biSizeImage;
}

// Frees the copy with its header. Call with g_frameLock held.
void DropCopy() {
    std::free(g_frameBuffer);
    g_frameBuffer = nullptr;
    g_frameBufferCapacity = 0;
    g_frameInfo = BITMAPINFOHEADER{};
    g_frameRect = RECT{};
}
} // namespace

HRESULT CGrabberCallback::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (iid == IID_ISampleGrabberCB || iid == IID_IUnknown) {
        *out = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CGrabberCallback::SampleCB(double, IMediaSample* sample) {
    BYTE* bits = nullptr;
    if (sample)
        sample->GetPointer(&bits);
    return 0;
}

unsigned long long RaiseStillRequest(int asks) {
    std::lock_guard lock(g_frameLock);
    g_snapshotAsks = g_snapshotAsks.load() | asks;
    g_snapshotRequest = 1;
    return g_handOvers;
}

HRESULT CStillGrabberCallback::BufferCB(double, BYTE*, long) {
    RaiseStillRequest(kStillFromButton);
    return 0;
}

HRESULT CFrameGrabberCallback::QueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IReducedFrameCB) {
        *out = static_cast<IReducedFrameCB*>(this);
        return S_OK;
    }
    return CGrabberCallback::QueryInterface(iid, out);
}

SIZE CFrameGrabberCallback::SmallestFrame(SIZE format) {
    if (!m_painter || g_snapshotRequest.load() != 0 || g_frameCopyWanted.load() ||
        g_recording.load() != 0)
        return format;
    return m_painter->ShownFrameSize(); // empty before the first painted frame: whole
}

HRESULT CFrameGrabberCallback::ReducedFrameCB(double, BYTE* buffer, long length, LONG width,
                                              LONG height, SIZE format) {
    // Not the frame the graph was built for: nobody but the preview gets it.
    if (m_painter && format.cx == m_frameWidth && format.cy == m_frameHeight)
        m_painter->PaintFrame(buffer, length, width, height, m_frameWidth, m_frameHeight);
    return 0;
}

void CFrameGrabberCallback::SetFrameSize(int width, int height) {
    std::lock_guard lock(g_frameLock);
    m_frameWidth = width;
    m_frameHeight = height;
    g_streamInfo = FrameHeader(width, height);
}

HRESULT CFrameGrabberCallback::BufferCB(double sampleTime, BYTE* buffer, long length) {
    // The preview first: a copy for a still, into memory that may be new (its pages faulted in
    // on first touch), then does not hold up the frame on the screen.
    if (m_painter)
        m_painter->PaintFrame(buffer, length, m_frameWidth, m_frameHeight);
    bool handOver = false;
    WPARAM source = 0;
    unsigned long long number = 0;
    bool copied = false;
    {
        std::lock_guard lock(g_frameLock);
        const bool asked = g_snapshotRequest.load() == 1;
        const BITMAPINFOHEADER header = g_streamInfo; // the size SetFrameSize gave
        g_frameSampleTime = sampleTime;
        // Only a still or a waiting reader gets a copy. Header and bits change together, so a
        // reader never sees a header that does not match its bits.
        if ((asked || g_frameCopyWanted) && buffer && length > 0 &&
            static_cast<DWORD>(length) >= header.biSizeImage) {
            GrowFrameBuffer(static_cast<int>(length));
            if (g_frameBuffer && g_frameBufferCapacity >= length) {
                std::memcpy(g_frameBuffer, buffer, static_cast<size_t>(length));
                g_frameInfo = header;
                g_frameRect = RECT{0, 0, m_frameWidth, m_frameHeight};
                copied = true;
                ++g_frameCopies;
                g_frameCopyWanted = false;
            }
        }
        // A frame that could not be copied is no still; the last copy is, when it has the size
        // of the frames now coming. Otherwise the request waits for a whole frame. The request
        // is taken here, with its number, so that a request raised while the hand-over is
        // posted waits for the next frame instead of being cleared unanswered.
        if (asked && (copied || CopyHasStreamSize())) {
            handOver = true;
            source = static_cast<WPARAM>(g_snapshotAsks.load());
            g_snapshotAsks = 0;
            g_snapshotRequest = 0;
            number = ++g_handOvers;
        }
    }
    if (copied)
        g_frameCopied.notify_all();
    if (handOver)
        ms::capture::PostToWindow(m_notifyWindow, WM_APP_STILL_CAPTURED, source,
                                  static_cast<LPARAM>(number));
    // While a recording runs every frame is offered to the writer, the handed-over one too.
    // Only frames that went into the video are counted (repeats too), so the counter follows
    // its length.
    if (g_recording.load() != 0)
        if (const int written =
                WriteAviFrame(length, buffer, m_frameWidth, m_frameHeight, sampleTime))
            g_recordFrameCount.fetch_add(written);
    return 0;
}

void GrowFrameBuffer(int size) {
    if (size <= 0)
        return;
    if (g_frameBuffer && size <= g_frameBufferCapacity)
        return;
    std::free(g_frameBuffer);
    // Written first by the streaming thread, right after a still's frame was painted: memory
    // that comes in a few large pages keeps the next frame from waiting for the copy. Stills
    // give it back (RecycleFrameBuffer), so this happens once, not for every still.
    g_frameBuffer = static_cast<BYTE*>(ms::AllocateFrameBlock(static_cast<size_t>(size)));
    g_frameBufferCapacity = g_frameBuffer ? size : 0;
}

void FreeFrameBuffer() {
    std::lock_guard lock(g_frameLock);
    DropCopy();
}

FrameBytes TakeFrameBuffer() {
    FrameBytes taken(g_frameBuffer);
    g_frameBuffer = nullptr;
    DropCopy();
    return taken;
}

void RecycleFrameBuffer(FrameBytes rows, int bytes) {
    if (!rows || bytes <= 0)
        return;
    std::lock_guard lock(g_frameLock);
    if (g_frameBuffer)
        return; // a copy was made meanwhile: these rows go
    g_frameBuffer = rows.release();
    g_frameBufferCapacity = bytes;
    g_frameInfo = BITMAPINFOHEADER{};
    g_frameRect = RECT{};
}

bool WaitForFrameCopy(std::chrono::milliseconds bound) {
    std::unique_lock lock(g_frameLock);
    const unsigned long long before = g_frameCopies;
    g_frameCopyWanted = true;
    if (g_frameCopied.wait_for(lock, bound, [before] { return g_frameCopies != before; }))
        return true;
    g_frameCopyWanted = false;
    // No frame came: an older copy of the size now coming stands in for it; one of another size
    // goes, so that the reader finds no frame rather than a picture of other frames.
    if (!CopyHasStreamSize())
        DropCopy();
    return false;
}
