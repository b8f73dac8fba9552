// What a timed-capture series and the window that takes its pictures say to each other.
//
// The dialog's worker posts the program's request message to the request window once per
// picture, wParam the dialog and lParam the series (TimedSeriesOf reads them back). The request
// window answers every request exactly once, when the picture is on disk or once it cannot be
// (no picture from the camera, a file that could not be written), with TellTimedCapture; the
// dialog counts the pictures written and says those not taken once per series. A request of
// wParam 0 belongs to no series: a picture like any other.
//
// The messages run on the user-interface thread.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// The series a request belongs to; empty for a request of no series.
struct TimedSeriesRef {
    HWND dialog = nullptr;
    LPARAM series = 0;
    explicit operator bool() const { return dialog != nullptr; }
    bool operator==(const TimedSeriesRef&) const = default;
};

// The series of a request message's parameters.
TimedSeriesRef TimedSeriesOf(WPARAM wParam, LPARAM lParam);

// How one picture of a series ended.
struct TimedPictureAnswer {
    enum Kind { Written, NoPicture, NotWritten };
    Kind kind = Written;
    std::u16string path;   // the picture's file, where one was named
    std::u16string reason; // NotWritten: why the system refused the file, if it said
};

// Sent by the request window to the series' dialog; wParam the series, lParam the answer (a
// TimedPictureAnswer*, read during the call). TRUE when the dialog took it.
#define WM_TIMED_PICTURE_ANSWER (WM_APP + 2)

// Tells the series' dialog how its picture ended. False when nobody took the answer (the
// dialog is gone, or the series was stopped meanwhile): the caller then says a failure itself,
// as for any other picture.
bool TellTimedCapture(const TimedSeriesRef& series, const TimedPictureAnswer& answer);

// How a snapshot of either program ended, said where it belongs: told to its series (a picture
// written is counted once it is listed; the series says its failures once for the whole
// series); a file that could not be written and that no series took is said in the Picture
// Error box with its path and the system's reason, since the operator would otherwise believe
// the picture was taken.
void TellSnapshotEnd(const TimedSeriesRef& series, const TimedPictureAnswer& answer);

// The pictures of one series, as their answers came.
class TimedSeriesTally {
public:
    void Add(const TimedPictureAnswer& answer);
    int Written() const { return m_written; }
    int NotTaken() const { return m_noPicture + m_notWritten; }
    int Answered() const { return m_written + NotTaken(); }
    // One message for the pictures not taken: how many of those answered, and why, the first
    // file that could not be written with the system's reason; empty when every picture was
    // written.
    std::u16string Message() const;

private:
    int m_written = 0;
    int m_noPicture = 0;
    int m_notWritten = 0;
    std::u16string m_firstPath, m_firstReason; // of the first file not written
};
