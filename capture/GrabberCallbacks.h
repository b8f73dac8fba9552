// The two sample-grabber callbacks and the frame state they hand to the user-interface thread.
//
// The frame grabber ("StillGrabber") sees every frame of the running graph on the streaming
// thread. It copies a frame with its header only when somebody asks for one: when a still was
// requested it copies the frame that sees the request and posts WM_APP_STILL_CAPTURED, so the
// still is the first frame after the request and has the size of the frames now coming; a
// reader that needs the frame now coming (the export picture, a recording's first picture)
// asks through WaitForFrameCopy. No frame is copied unasked: a 1600 x 1200 copy kept for
// nobody would hold 5.76 MB for the whole session. Every other frame goes to the recorder and
// the preview straight from the graph's buffer. Readers that need only the size of the frames now
// coming read g_streamInfo, which the capture window sets when it builds the graph, before any
// frame and whether or not a copy exists. The still grabber ("SampleGrabber") sees the frames of
// the device's snapshot button and only raises the still request. Neither object counts references:
// both live for the whole process.
//
// g_frameLock guards both headers, the rectangle, the buffer, its capacity, the copy request,
// the still request with its bits, the hand-overs' count and the sample time together, so a reader
// never sees a header that does not match its bits or a buffer that is being enlarged. Nobody holds
// it while stopping the graph (the stop waits for the callback).
#pragma once

#include "platform/capture/Graph.h"
#include "platform/win/window/WinUser.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#define WM_APP_STILL_CAPTURED (WM_APP + 1)
#define WM_APP_GRAPH_EVENT (WM_APP + 3)

// What both callbacks answer alike: the two interfaces, no reference counting, and SampleCB,
// which the grabbers do not call (they are registered for BufferCB).
class CGrabberCallback : public ISampleGrabberCB {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double sampleTime, IMediaSample* sample) override;

protected:
    ~CGrabberCallback() = default;
};

class CCaptureWnd;

class CStillGrabberCallback : public CGrabberCallback {
public:
    HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) override;
};

// Whole frames come through BufferCB. Between stills, readers and recordings the preview is all
// that looks at a frame, so the callback takes frames reduced to the size the preview last
// showed (a Motion-JPEG frame is then decoded at that scale): those are painted and nothing
// else. Whoever needs a whole frame (a still or freeze requested, a reader waiting, a
// recording) gets the first whole frame after the request; a reduced frame that comes
// meanwhile is only painted.
class CFrameGrabberCallback : public CGrabberCallback, public IReducedFrameCB {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) override;
    SIZE SmallestFrame(SIZE format) override;
    HRESULT ReducedFrameCB(double sampleTime, BYTE* buffer, long length, LONG width, LONG height,
                           SIZE format) override;

    // The size of the frames the graph is built for; also published in g_streamInfo for the
    // readers that need only the size. Called by the capture window while the graph is stopped.
    void SetFrameSize(int width, int height);

    // Set by the capture window while the graph is stopped, read by the streaming thread.
    HWND m_rendererOwner = nullptr; // the thumbnail strip's window; stored only
    HWND m_notifyWindow = nullptr;  // receives WM_APP_STILL_CAPTURED
    int m_frameWidth = 0;           // set through SetFrameSize
    int m_frameHeight = 0;
    CCaptureWnd* m_painter = nullptr; // the capture window that built the path
};

extern CStillGrabberCallback g_stillGrabberCallback;
extern CFrameGrabberCallback g_frameGrabberCallback;

extern std::mutex g_frameLock;
extern BITMAPINFOHEADER g_streamInfo; // header of the frames now coming (24 bits, BI_RGB)
extern BITMAPINFOHEADER g_frameInfo;  // header of the frame in g_frameBuffer
extern RECT g_frameRect;              // {0, 0, width, height} of the frame in g_frameBuffer
extern BYTE* g_frameBuffer;           // the last frame copied, or null
extern int g_frameBufferCapacity;     // bytes allocated for g_frameBuffer
extern double g_frameSampleTime;      // sample time of the last frame the callback saw

// What a still request asks for besides the frame, as bits. A hand-over answers every request
// raised since the last one and carries their bits in WM_APP_STILL_CAPTURED's wParam, so that
// what one requester asked for never spills over onto another's still.
enum StillAsk : int {
    kStillFromButton = 1, // the device's snapshot button raised it: the capture restarts after
    kStillShutter = 2,    // the Camera command raised it: its still plays the shutter sound
};

// Raises the still request: the next whole frame is handed to the main window. `asks`
// (StillAsk bits; 0 for a timed picture or a freeze) joins what the raised request asks
// already. Takes g_frameLock, as the callback that takes the request does, so that no request
// is lost or takes another's bits. Returns the hand-overs made so far, read with raising it:
// the first hand-over numbered above it answers this request. Any thread.
unsigned long long RaiseStillRequest(int asks);

// 1 while a still request is raised. Written under g_frameLock only (RaiseStillRequest, the
// callback's hand-over, a timed picture's withdrawal); read without it only as a hint.
extern std::atomic<int> g_snapshotRequest;
// The StillAsk bits of the raised request; 0 when none is raised. Written with it.
extern std::atomic<int> g_snapshotAsks;
// The hand-overs made so far, counted from 1 under g_frameLock; WM_APP_STILL_CAPTURED carries
// its hand-over's number in lParam. The callback clears the request under the lock where it
// counts the hand-over, so that a requester that reads the count under the lock with raising or
// withdrawing its request knows whether a frame was handed over for it: the first hand-over
// numbered above the count it read is its.
extern unsigned long long g_handOvers;

// The header of a 24-bit frame of that size, as the graph delivers frames.
BITMAPINFOHEADER FrameHeader(int width, int height);
// Makes g_frameBuffer at least `size` bytes; never shrinks it. Call with g_frameLock held.
void GrowFrameBuffer(int size);
// Frees the frame copy and clears its header (the graph is stopped). Takes g_frameLock.
void FreeFrameBuffer();
// Rows freed with std::free, as g_frameBuffer is (malloc or ms::AllocateFrameBlock).
struct FreeFrameBytes {
    void operator()(BYTE* bytes) const noexcept { std::free(bytes); }
};
using FrameBytes = std::unique_ptr<BYTE[], FreeFrameBytes>;
// Hands the frame copy over to the caller, who now owns it; g_frameBuffer is then empty and its
// header cleared, and the next frame asked for is copied into a buffer of the grabber's own. A
// still made for one request thus takes its frame without copying it again. Call with
// g_frameLock held; null when there is no copy.
FrameBytes TakeFrameBuffer();
// Gives the rows of a still that was made from a hand-over back once they are no longer needed
// (`bytes` long): while there is no copy they become the buffer the next copy goes into, so
// that the streaming thread copies a still's frame into memory already in use instead of
// faulting new pages in (tens of milliseconds for a 1600 x 1200 frame), otherwise they are
// freed. The rows then hold no frame (the header stays cleared). Takes g_frameLock.
void RecycleFrameBuffer(FrameBytes rows, int bytes);
// How long a reader waits for the frame now coming: longer than a frame takes at the slowest
// sizes and in low light (a device may slow to a few frames a second), since no frame is kept
// beforehand to stand in for a late one; only a device that stops streaming waits it out.
inline constexpr std::chrono::milliseconds kFrameCopyWait{1000};
// Asks the frame callback to copy the next frame into g_frameBuffer and waits for that copy,
// at most `bound` (frames stop coming when a device is pulled). False when none came in time:
// g_frameBuffer then holds the last frame copied if it has the size of the frames now coming,
// otherwise nothing (a frame of another size is no picture of them). Takes g_frameLock; call it
// only while the graph runs, never on the streaming thread.
bool WaitForFrameCopy(std::chrono::milliseconds bound = kFrameCopyWait);
