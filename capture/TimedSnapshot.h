// What Tessary's timed capture asks of the capture window: the dialog's defaults, the request
// message the worker posts to the main window and the one that ends a series, and the estimate
// from the last frame's size.
#pragma once

#include "capture/TimedCaptureDlg.h"

// Posted by the timed-capture worker to the main window, with the series (TimedSeriesOf); the
// main window asks for a still with RequestTimedSnapshot and answers the series once the still
// is written or cannot be. Above the main window's own private messages (WM_APP + 1 to
// WM_APP + 13), so no handler of theirs takes it.
#define WM_APP_TIMED_SNAPSHOT (WM_APP + 14)
// Sent by the timed-capture dialog to the main window when a series is over, as the profile's
// overMessage.
#define WM_APP_TIMED_SERIES_OVER (WM_APP + 17)

// Asks the frame callback to hand the next frame over as a still, as the Camera button does,
// without the shutter sound (RaiseStillRequest). Returns the hand-overs made so far
// (g_handOvers), read with raising the request: the first hand-over numbered above it is this
// request's.
unsigned long long RequestTimedSnapshot();
// The series no longer waits for the picture whose request read `asked`. Returns the hand-overs
// made so far: above `asked` when one was made for it (its frame is on its way to the main
// window, which answers the picture with it); otherwise none was, and the request is withdrawn,
// unless `keep` (live measuring waits for the same frame) or the device's button or the Camera
// command raised it too.
unsigned long long WithdrawTimedSnapshot(unsigned long long asked, bool keep);

// 3 s between 8 pictures; the estimate is the last frame's image size per picture, counted in
// units of 1,920,000 bytes for the large size family and 1,310,720 for the small one.
TimedCaptureProfile TessaryTimedCapture();
