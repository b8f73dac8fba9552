// The AVI writer of a recording: 640x480 frames at 15 frames per second, Motion-JPEG when the
// Recorder Setting's "Compress" is ticked, uncompressed 24-bit frames otherwise.
//
// The file plays as long as the recording ran: frames are taken at the writer's pace by their
// sample times (the capture's clock), so a frame that comes before its 1/15 s slot is left out
// and a slot the camera missed repeats the last frame. The capture's clock starts again each
// time the capture is run again during a recording (a change of size, a still): the time it was
// stopped counts by the wall clock (GetTickCount64), as missed slots. Frames of another size
// than the video's (the operator chose another capture size meanwhile) go in fitted into it:
// scaled whole without distortion, centred on black. A recording with a time limit holds
// exactly that many seconds of frames: the writer refuses the frames beyond it itself, since
// the record timer that stops the recording notices the limit only at its next tick, and the
// frames that came meanwhile would make the file up to a second longer. A write that fails (a full
// disk) ends the writer at once: the frames written whole stay a finished, playable file, further
// frames are refused, GetAviWriterError says why until the next open, and the owner is told by a
// posted message (SetAviFailureNotice).
//
// The writer is opened on the user-interface thread before g_recording becomes 1, fed by the
// frame callback on the streaming thread, and closed after the capture graph has stopped and
// g_recording is 0 again. g_aviLock keeps the three apart all the same, so a frame that is
// being written when someone closes early finishes first, and a frame never reaches a writer
// that is gone. Frames come as the capture delivers them (bottom-up 24-bit rows, blue-green-
// red), which is how an uncompressed AVI stores them; the JPEG encoder reads them upright.
#pragma once

#include "platform/win/WinTypes.h"

#include <atomic>

constexpr int kAviWidth = 640;
constexpr int kAviHeight = 480;
constexpr double kAviFramesPerSecond = 15.0;

// 1 while a recording runs; the frame callback hands frames to the writer only then.
extern std::atomic<int> g_recording;
// Frames written since the record timer last counted a second.
extern std::atomic<int> g_recordFrameCount;
// The current recording: "<video folder>/YYYYMMDDhhmmss.avi", "_2" and so on before ".avi" for
// a later one of the same second (kit/TimeNamedFile.h). User-interface thread only.
extern WCHAR g_aviPath[MAX_PATH];

// Opens the writer on g_aviPath and writes the file's header. The owner claims the name first
// (an empty file of its own, which the writer writes over): a file of that name is replaced;
// the video takes `limitSeconds` seconds of frames at most (0: no limit). 1 when it is open; 0
// when the file cannot be created or its header written (then no writer exists, a file the
// writer made is removed, and GetAviWriterError says why).
int OpenAviWriter(int limitSeconds = 0);
// Offers one frame of `width` x `height` from `rows` (`length` bytes, bottom-up 24-bit rows,
// each padded to 4 bytes) taken at `sampleTime` seconds; a frame of another size than the
// video's is fitted into it. Returns the frames that went into the video: 0 for a frame before
// its slot, without a writer, after a failed write, for a buffer shorter than its size says
// (never read past its end) and once the video is as long as its limit; more than 1 when
// missed slots repeated the last frame first (never beyond the limit).
// Streaming thread.
int WriteAviFrame(long length, const BYTE* rows, int width, int height, double sampleTime);
// Closes the writer (nothing happens without one) and gives the path of the recording's
// first-frame picture, "<g_aviPath>.bmp", in `thumbnail` (MAX_PATH characters; may be null).
// 1 when a writer was closed and its file holds a recording, with the seconds its frames play
// in `seconds` (may be null); 0 without a writer, and when the file holds no frame, after a
// failed write or a recording stopped before its first frame (the file and its picture are
// removed then).
int CloseAviWriter(WCHAR* thumbnail, double* seconds = nullptr);
// 1 while a writer exists (also after a failed write, until it is closed).
int IsAviWriterOpen();
// 1 when the last OpenAviWriter failed or the current writer stopped on a failed write or
// close, with the reason ("No space left on device") in `reason` (`count` characters).
int GetAviWriterError(WCHAR* reason, int count);
// The window that `message` is posted to (no parameters) by the write that fails, once the
// writer has finished its file: the owner ends the recording and says why at once. Null: none.
// User-interface thread, before the writer is opened.
void SetAviFailureNotice(HWND window, UINT message);
