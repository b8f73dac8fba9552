// The main window's AVI recording: the record command, the one-second record timer that counts
// the recorded seconds of video and stops the recording at its length limit, the stop at the
// writer's first failed write (told at once by a posted message, and said), and the end of a
// recording by the Preview command or at shut-down. Every recording that holds a frame is listed
// in the strip by its first-frame picture's name, also when that picture could not be written
// (the strip draws a stand-in for it).
//
// The writer is opened here on the UI thread before g_recording becomes 1, and closed only
// after the capture graph has stopped (Stop returns when no frame callback runs any more) and
// g_recording is 0 again.
#pragma once

#include "kit/ToggleBitmapButton.h"

#include "capture/CaptureWnd.h"

#include "platform/mfc/AfxWin.h"

#include <functional>
#include <optional>
#include <string>

class StillRoad;

// The record timer of the main window.
#define TIMER_RECORD 1002
// Posted to the main window by the frame callback's write that failed (a full disk).
#define WM_APP_RECORD_FAILED (WM_APP + 18)

class Recorder {
public:
    using ButtonOf = std::function<CToggleBitmapButton*(int id)>;

    // `window` owns the record timer and parents the messages; the first-frame picture goes
    // through `stills`; `refreshTips` renews the buttons' tooltips after a state change.
    Recorder(CWnd& window, StillRoad& stills, ButtonOf button, std::function<void()> refreshTips)
        : m_window(window), m_stills(stills), m_button(std::move(button)),
          m_refreshTips(std::move(refreshTips)) {}
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The record button: starts a recording after the Recorder Setting dialog or stops the
    // running one. Every press plays the record sound.
    void OnRecord();
    // The timer's tick: a second counts only when at least 15 frames went into the video since
    // the last counted one.
    void OnTimerTick();
    // A write of the running recording failed (WM_APP_RECORD_FAILED): the recording stops, and
    // stopping it says why. Nothing happens when no recording runs or its writer works.
    void OnWriteFailed();
    // One counted second; at the length limit the recording stops.
    void OnSecond();
    // Ends a running recording where the capture is not run again at once (the Preview command,
    // opening a video, a lost camera, shut-down): stops the graph, closes and lists the file,
    // releases the record button, stops the timer and clears the counter. 1 when a recording
    // ran. Every end of a recording, this one and the record command's, leaves the capture at
    // the size in use when Recorder Setting opened, unless the operator chose another meanwhile.
    int End();
    int Limit() const { return m_limit; }
    // The first-frame picture of the last recording handed to the strip's video list.
    LPCWSTR LastListedVideo() const { return m_listedVideo; }

private:
    void Start();
    void Close();
    void ListVideo(LPCWSTR thumbnail);
    // Shows why the video file could not be created, with its path: `reason` when given, else
    // the AVI writer's, when it has one.
    void ShowCreateFailure(std::u16string reason = {});
    // Shows, in one box, why the AVI writer failed during the recording, when it did (with the
    // file it kept and its length when the file holds frames: the frames written whole play),
    // and why the first-frame picture of a recording that was kept could not be written, with
    // its path, when it could not.
    void ShowEndFailures();
    // The recording's first-frame picture: the frame now coming (live frames are not kept), or
    // the last copy of the recording's size when none comes within a second. A picture whose
    // file could not be written leaves why in m_pictureFailure; without a frame there is no
    // picture and nothing to say.
    void SaveFirstFrame();
    void ShowRecording(bool recording);

    CWnd& m_window;
    StillRoad& m_stills;
    ButtonOf m_button;
    std::function<void()> m_refreshTips;
    // The capture size in use when the running recording's Recorder Setting opened.
    CCaptureWnd::SizeMark m_sizeFound{};
    int m_limit = 0; // counted seconds; 0 between recordings
    // Why the last recording's first-frame picture could not be written (the system's words,
    // possibly empty); none when it was written or there was no frame to write.
    std::optional<std::u16string> m_pictureFailure;
    double m_keptSeconds = -1; // the length of the last closed file; -1: none was kept
    WCHAR m_listedVideo[MAX_PATH]{};
};
