// MP4 recording: the live stream's own frames written into a fragmented MP4 file
// (wifi::Mp4FragmentWriter, fed by the stream's thread), a tick a second with the time limit,
// and the companion picture that lists every recording: written as soon as the file holds a
// frame, so that a recording the program did not live to close is listed too. Starting and ending a
// recording leave the connection alone: the recording begins with the next frame and holds every
// frame up to its end.
#include "wifi/CaptureName.h"
#include "wifi/LiveStream.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiRecorderSettingDlg.h"

#include "kit/LangText.h"

#include "platform/services/Sound.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "res/WavenorResource.h"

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
        FinishRecordingFile(true);
        return;
    }

    CWifiRecorderSettingDlg settings(this);
    if (settings.DoModal() != IDOK)
        return;
    if (!BeginRecordingFile())
        return;
    m_recordLimit = settings.m_limitOn ? settings.m_timeLimit : 0x7FFFFFFF;
    SetTimer(TIMER_RECORD_TICK, 1000, nullptr);
    g_isRecording = 1;
    if (CToggleBitmapButton* avi = ToggleButton(IDC_AVI))
        avi->SetPressed();
}

bool CWifiMicroscopeDlg::BeginRecordingFile() {
    if (!m_stream)
        return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    ms::CopyBounded(m_videoPath, MAX_PATH, NewCaptureName(g_paths.videoDir, now, u".mp4"));
    // Created here, before the stream's thread can reach it.
    auto writer = std::make_unique<wifi::Mp4FragmentWriter>();
    if (!writer->Open(ms::ToUtf8(m_videoPath))) {
        TellRecordingFailure(u"RecordFileFail", u"The video file could not be created.",
                             writer->Error());
        return false;
    }
    m_recordFirstFrame = m_stream->FrameCount();
    m_stream->SetRecorder(std::move(writer));
    SetTimer(TIMER_RECORD_COMPANION, kCompanionPollMs, nullptr);
    return true;
}

void CWifiMicroscopeDlg::OnRecordCompanionPoll() {
    if (g_isRecording != 1 || !m_stream) {
        KillTimer(TIMER_RECORD_COMPANION);
        return;
    }
    if (m_stream->FrameCount() < m_recordFirstFrame + kFramesUntilOneWritten ||
        !IsNonEmptyFile(m_videoPath))
        return;
    KillTimer(TIMER_RECORD_COMPANION);
    // Listed when the file closes, as every recording; until then it is only on the disk.
    WCHAR companion[MAX_PATH];
    WriteRecordingCompanion(companion);
}

void CWifiMicroscopeDlg::FinishRecordingFile(bool tell, const std::u16string& streamEnd) {
    if (!m_stream)
        return;
    // Taken back under the stream's lock; finished outside it. A writer the stream set aside
    // (its frames changed size, or the stream ended) ends where the stream left it.
    wifi::LiveStream::Clock::time_point stop = wifi::LiveStream::Clock::now();
    std::unique_ptr<wifi::Mp4FragmentWriter> writer = m_stream->TakeRecorder();
    if (!writer)
        writer = m_stream->TakeEndedRecorder(&stop);
    if (!writer)
        return;
    KillTimer(TIMER_RECORD_COMPANION);
    const int frames = writer->Close(stop);
    if (frames > 0) {
        AddRecordingThumbnail();
    } else {
        // The file is gone: so is a companion written for it.
        WCHAR companion[MAX_PATH];
        swprintf(companion, MAX_PATH, u"%s.png", m_videoPath);
        DeleteFile(companion);
    }
    if (!tell)
        return;
    if (writer->Failed())
        TellRecordingFailure(u"RecordWriteFail", u"The video file could not be written.",
                             writer->Error());
    else if (frames == 0 || !streamEnd.empty())
        // No frame came from the camera (the empty file is gone and nothing is listed), or the
        // stream ended before the recording did.
        TellRecordingFailure(u"RecordWriteFail", u"The video file could not be written.",
                             ms::ToUtf8(streamEnd));
}

void CWifiMicroscopeDlg::TellRecordingFailure(const WCHAR* key, const WCHAR* text,
                                              const std::string& reason) {
    WCHAR line[256];
    GetLangText(key, line, 256, text);
    std::u16string message = ms::Format(u"%s\n%s", line, m_videoPath);
    if (!reason.empty())
        message += u"\n" + ms::FromUtf8(reason);
    MessageBox(message.c_str(), nullptr, MB_ICONEXCLAMATION | MB_OK);
}

void CWifiMicroscopeDlg::EndRecordingState() {
    KillTimer(TIMER_RECORD_TICK);
    g_isRecording = 0;
    if (CWnd* counter = GetDlgItem(IDC_RECORD_COUNTER)) {
        counter->SetWindowText(u"");
        counter->ShowWindow(SW_HIDE);
    }
    if (CToggleBitmapButton* avi = ToggleButton(IDC_AVI))
        avi->ClearPressed();
    Invalidate(TRUE);
}

void CWifiMicroscopeDlg::OnRecordTick() {
    // The stream's end stops the counter, should its message not have come yet.
    FollowStream();
    if (g_isRecording != 1)
        return;
    // A writer that failed (a full disk) has what it wrote whole in its file: the recording
    // ends, and ending it says why.
    if (m_stream && m_stream->RecorderFailed()) {
        EndRecordingState();
        FinishRecordingFile(true);
        return;
    }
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
    FinishRecordingFile(true);
}

void CWifiMicroscopeDlg::AddRecordingThumbnail() {
    // A recording that never got a frame left no file and is not listed.
    if (!IsNonEmptyFile(m_videoPath))
        return;
    WCHAR companion[MAX_PATH];
    if (WriteRecordingCompanion(companion))
        ListVideo(companion);
}

bool CWifiMicroscopeDlg::WriteRecordingCompanion(WCHAR* companion) {
    WCHAR picture[MAX_PATH];
    ProgramFilePath(picture, u"video.png");
    swprintf(companion, MAX_PATH, u"%s.png", m_videoPath);
    // One written earlier goes first: a copy through a link would write onto the picture
    // itself.
    DeleteFile(companion);
    // On a full disk the copy may not fit: a link to the picture needs no room for its
    // bytes, and the recording is listed all the same.
    return CopyFile(picture, companion, FALSE) ||
           symlink(ms::ToUtf8(picture).c_str(), ms::ToUtf8(companion).c_str()) == 0;
}
