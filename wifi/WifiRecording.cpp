// MP4 recording: the live stream's own frames written into a fragmented MP4 file
// (wifi::Mp4FragmentWriter, fed by the stream's thread), a tick a second with the time limit,
// and the companion picture that lists every recording: written as soon as the file holds a
// frame, so that a recording the program did not live to close is listed too. Starting and ending a
// recording leave the connection alone: the recording begins with the next frame and holds every
// frame up to its end.
//
// The next frame may be a while coming (the stream is being connected again, or the camera sends
// nothing yet): the recording waits for it, its counter and its time limit running from its first
// frame, and a recording that ends without one says that nothing was recorded. One recording may
// fill several files (a change of the frames' size, a restart of the stream); what is said at its
// end names every file that holds frames, each with the time its frames span.
#include "wifi/CaptureName.h"
#include "wifi/LiveStream.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiRecorderSettingDlg.h"

#include "kit/LangText.h"
#include "kit/TimeNamedFile.h"

#include "platform/services/Sound.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Handle.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "res/WavenorResource.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace {

constexpr int kRecordSound = 180;
constexpr int kLimitSound = 182;
// How often a new recording's file is looked at until it holds a frame.
constexpr UINT kCompanionPollMs = 100;
// Frames the stream has handed on since the file was set when the first of them is surely in
// the file: the writer holds each frame back until the next one comes, and a frame is counted
// just before it reaches the writer.
constexpr unsigned long long kFramesUntilOneWritten = 3;
// A camera that changes its picture size by itself again and again would fill the video folder
// with a file per change: the recording ends at the camera's third change of size that the
// program did not ask for, having kept three files, whatever the time between the changes. A
// change the program asked for (a resolution switch by F11, F12 or the Video Setting, from the
// request until the stream's restart that follows it) is the operator's own and never counts:
// the recording goes on in a file of the new size however often it comes. The changes are
// counted, not timed: a camera that works changes its size only when asked, and one that does
// not makes a file per change at any pace (a window of time would let a slower one through).
constexpr int kUnaskedResizesEnding = 3;

} // namespace

void CWifiMicroscopeDlg::OnRecord() {
    if (m_playing != 1 || !m_stream)
        return;
    PlaySound(MAKEINTRESOURCE(kRecordSound), g_hInstance, SND_RESOURCE | SND_ASYNC);
    KillTimer(TIMER_RECORD_TICK);
    m_recordLimit = 0;
    m_recordTicks = 0;

    if (g_isRecording == 1) {
        EndRecordingState();
        const RecordingFile file = FinishRecordingFile();
        SayRecordingEnd(file, RecordingEnd::Stopped,
                        m_stream && !m_stream->Running() ? StreamEndWords() : u"");
        return;
    }

    CWifiRecorderSettingDlg settings(this);
    if (settings.DoModal() != IDOK)
        return;
    m_recordKept.clear();
    m_recordUnaskedResizes = 0;
    if (!BeginRecordingFile())
        return;
    m_recordLimit = settings.m_limitOn ? settings.m_timeLimit : 0x7FFFFFFF;
    // The counter starts with the first frame (OnRecordCompanionPoll).
    g_isRecording = 1;
    if (CToggleBitmapButton* avi = ToggleButton(IDC_AVI))
        avi->SetPressed();
}

bool CWifiMicroscopeDlg::BeginRecordingFile(bool afterResize) {
    if (!m_stream)
        return false;
    // The name is claimed (an empty file of ours) before the writer opens it over itself: a
    // recording begun within the same second, here or by another instance on this folder, takes
    // the next free name instead of emptying this one, and so does one whose companion picture's
    // name is taken.
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::u16string path;
    const bool claimed = ClaimTimeNamedFile(path, g_paths.videoDir, now, u".mp4", u".png");
    ms::CopyBounded(m_videoPath, MAX_PATH, path);
    if (!claimed) {
        TellRecording(u"RecordFileFail", u"The video file could not be created.", m_videoPath,
                      ms::LastErrorReason());
        return false;
    }
    // Created here, before the stream's thread can reach it.
    auto writer = std::make_unique<wifi::Mp4FragmentWriter>();
    if (!writer->Open(ms::ToUtf8(m_videoPath))) {
        DeleteFile(m_videoPath); // our empty file
        TellRecording(u"RecordFileFail", u"The video file could not be created.", m_videoPath,
                      ms::FromUtf8(writer->Error()));
        return false;
    }
    m_recordFirstFrame = m_stream->FrameCount();
    if (afterResize)
        m_stream->ContinueRecorder(std::move(writer));
    else
        m_stream->SetRecorder(std::move(writer));
    SetTimer(TIMER_RECORD_COMPANION, kCompanionPollMs, nullptr);
    return true;
}

void CWifiMicroscopeDlg::OnRecordCompanionPoll() {
    if (g_isRecording != 1 || !m_stream) {
        KillTimer(TIMER_RECORD_COMPANION);
        return;
    }
    wifi::LiveStream::Clock::time_point first;
    if (!m_recordCounting && m_stream->RecorderStarted(&first)) {
        // The recording's first frame is in: the counter and the time limit run from its
        // arrival, the first tick a second after it (OnRecordTick goes on a second apart).
        m_recordCounting = true;
        const long long since = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    wifi::LiveStream::Clock::now() - first)
                                    .count();
        SetTimer(TIMER_RECORD_TICK, static_cast<UINT>(std::clamp(1000 - since, 1LL, 1000LL)),
                 nullptr);
    }
    if (m_stream->FrameCount() < m_recordFirstFrame + kFramesUntilOneWritten ||
        !IsNonEmptyFile(m_videoPath))
        return;
    KillTimer(TIMER_RECORD_COMPANION);
    // Listed when the file closes, as every recording; until then it is only on the disk.
    WCHAR companion[MAX_PATH];
    WriteRecordingCompanion(companion);
}

CWifiMicroscopeDlg::RecordingFile CWifiMicroscopeDlg::FinishRecordingFile(bool nextFollows) {
    RecordingFile file;
    if (!m_stream)
        return file;
    // Taken back under the stream's lock; finished outside it. A writer the stream set aside
    // (its frames changed size, or the stream ended) ends where the stream left it. No writer is
    // in use when the next file follows (the stream set it aside).
    wifi::LiveStream::Clock::time_point stop = wifi::LiveStream::Clock::now();
    std::unique_ptr<wifi::Mp4FragmentWriter> writer;
    if (!nextFollows)
        writer = m_stream->TakeRecorder();
    if (!writer)
        writer = m_stream->TakeEndedRecorder(&stop);
    if (!writer)
        return file;
    KillTimer(TIMER_RECORD_COMPANION);
    file.frames = writer->Close(stop);
    file.path = m_videoPath;
    file.error = writer->Error();
    if (file.frames > 0) {
        AddRecordingThumbnail();
        m_recordKept.push_back({m_videoPath, writer->Seconds()});
    } else {
        // The file is gone: so is a companion written for it.
        WCHAR companion[MAX_PATH];
        swprintf(companion, MAX_PATH, u"%s.png", m_videoPath);
        DeleteFile(companion);
    }
    return file;
}

void CWifiMicroscopeDlg::SayRecordingEnd(const RecordingFile& file, RecordingEnd end,
                                         const std::u16string& why) {
    if (!file.error.empty()) {
        // A failed write (a full disk): the file keeps what was written whole, which is a
        // recording that plays when it holds a frame.
        MessageBox(ms::ui::RecordingWriteFailure(m_recordKept, file.path, ms::FromUtf8(file.error))
                       .c_str(),
                   nullptr, MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    if (m_recordKept.empty()) {
        // No file of the recording got a frame: none is kept, nothing is listed.
        TellRecording(u"RecordNoPicture", u"No picture came from the camera; nothing was recorded.",
                      u"", why);
        return;
    }
    // Every file the recording kept, each on a line with its length.
    const std::u16string kept = ms::ui::KeptRecordingLines(m_recordKept);
    switch (end) {
    case RecordingEnd::Stopped:
        // Every file of the recording is listed; an empty last one (stopped before its first
        // frame came, as right after a restart of the stream) went without a word.
        return;
    case RecordingEnd::StreamEnded:
        TellRecording(u"RecordStreamEnded", u"The camera's stream ended; the recording was kept:",
                      kept, why);
        return;
    case RecordingEnd::SizeKeepsChanging:
        TellRecording(u"RecordSizeChanging",
                      u"The camera keeps changing its picture size; the recording was ended and "
                      u"kept:",
                      kept, u"");
        return;
    }
}

void CWifiMicroscopeDlg::TellRecording(const WCHAR* key, const WCHAR* text,
                                       const std::u16string& file, const std::u16string& reason) {
    MessageBox(ms::ui::FailureText(LangString(key, text), {file, reason}).c_str(), nullptr,
               MB_ICONEXCLAMATION | MB_OK);
}

void CWifiMicroscopeDlg::FollowRecordingSize() {
    // Frames of another size: the file ends with those of the size before, and the recording
    // goes on in a new one that begins with the frame that showed the new size, as after a
    // change of resolution; unless the camera keeps changing its size unasked.
    if (!g_streamRestartDue)
        ++m_recordUnaskedResizes;
    const bool goesOn = m_recordUnaskedResizes < kUnaskedResizesEnding;
    const RecordingFile file = FinishRecordingFile(goesOn);
    if (goesOn && file.error.empty() && BeginRecordingFile(true))
        return;
    // The recording ends here. No writer is in use: this lets go of the frames the stream kept
    // for a next file.
    m_stream->SetRecorder(nullptr);
    EndRecordingState();
    if (!file.error.empty())
        SayRecordingEnd(file, RecordingEnd::Stopped);
    else if (!goesOn)
        SayRecordingEnd(file, RecordingEnd::SizeKeepsChanging);
    // A file that could not be created was said when it was made.
}

void CWifiMicroscopeDlg::FollowRecordingStreamEnd(const std::u16string& why) {
    const RecordingFile file = FinishRecordingFile();
    // Nothing recorded yet: the recording waits for the frames of the next connection
    // (OpenStream gives it its file there).
    if (m_recordKept.empty() && file.error.empty())
        return;
    // The file holds the frames up to the end; the counter stops with it.
    EndRecordingState();
    SayRecordingEnd(file, RecordingEnd::StreamEnded, why);
}

void CWifiMicroscopeDlg::FollowRecordingFailure() {
    // The file keeps what was written whole before the failed write; one that holds no frame
    // is gone. Said at once, with the record button released.
    EndRecordingState();
    SayRecordingEnd(FinishRecordingFile(), RecordingEnd::Stopped);
}

void CWifiMicroscopeDlg::EndRecordingState() {
    KillTimer(TIMER_RECORD_TICK);
    g_isRecording = 0;
    m_recordCounting = false;
    if (CWnd* counter = GetDlgItem(IDC_RECORD_COUNTER)) {
        counter->SetWindowText(u"");
        counter->ShowWindow(SW_HIDE);
    }
    if (CToggleBitmapButton* avi = ToggleButton(IDC_AVI))
        avi->ClearPressed();
    Invalidate(TRUE);
}

void CWifiMicroscopeDlg::OnRecordTick() {
    // The stream's end, or a failed write, stops the counter, should its message not have come
    // yet.
    FollowStream();
    if (g_isRecording != 1)
        return;
    if (m_recordTicks == 0)
        SetTimer(TIMER_RECORD_TICK, 1000, nullptr);
    ++m_recordTicks;
    RECT client;
    GetClientRect(&client);
    CWnd* counter = GetDlgItem(IDC_RECORD_COUNTER);
    if (m_recordTicks < m_recordLimit) {
        WCHAR second[24];
        GetLangText(u"Second", second, 24, u"Seconds");
        WCHAR text[64];
        swprintf(text, 64, u"%2d %s", m_recordTicks, second);
        if (counter) {
            counter->SetWindowText(text);
            counter->SetWindowPos(nullptr, client.right - 90, client.bottom - 27, 120, 25,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
            counter->ShowWindow(SW_SHOW);
        }
        return;
    }
    PlaySound(MAKEINTRESOURCE(kLimitSound), g_hInstance, SND_RESOURCE | SND_ASYNC);
    EndRecordingState();
    SayRecordingEnd(FinishRecordingFile(), RecordingEnd::Stopped);
}

void CWifiMicroscopeDlg::AddRecordingThumbnail() {
    // A recording that never got a frame left no file and is not listed.
    if (!IsNonEmptyFile(m_videoPath))
        return;
    // Every kept recording is listed by its companion's name, also when no companion could be
    // made (the list then draws the program's picture in its place).
    WCHAR companion[MAX_PATH];
    WriteRecordingCompanion(companion);
    ListVideo(companion);
}

bool CWifiMicroscopeDlg::WriteRecordingCompanion(WCHAR* companion) {
    WCHAR picture[MAX_PATH];
    ProgramFilePath(picture, u"video.png");
    swprintf(companion, MAX_PATH, u"%s.png", m_videoPath);
    // One written earlier goes first: a copy through a link would write onto the picture
    // itself.
    DeleteFile(companion);
    if (CopyFile(picture, companion, FALSE))
        return true;
    // On a full disk the copy may not fit: a link to the picture needs no room for its bytes.
    // It counts only when it leads to the picture; one that points at nothing (no picture
    // beside the program) is not left behind.
    if (symlink(ms::ToUtf8(picture).c_str(), ms::ToUtf8(companion).c_str()) != 0)
        return false;
    if (IsNonEmptyFile(companion))
        return true;
    DeleteFile(companion);
    return false;
}
