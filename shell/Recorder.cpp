#include "shell/Recorder.h"

#include "kit/FailureTexts.h"
#include "kit/LangText.h"
#include "kit/ProgramPaths.h"
#include "kit/TimeNamedFile.h"
#include "shell/StillRoad.h"
#include "shell/ThumbnailStrip.h"

#include "capture/AviRecorder.h"
#include "capture/CaptureWnd.h"
#include "capture/GrabberCallbacks.h"
#include "capture/RecorderSettingDlg.h"

#include "platform/services/Sound.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Handle.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "res/TessaryResource.h"

#include <cstring>
#include <vector>

namespace {

// A second of video at the writer's 15 frames per second.
constexpr int kFramesPerCountedSecond = 15;

} // namespace

// The record and preview buttons show the capture state: recording, or previewing.
void Recorder::ShowRecording(bool recording) {
    if (CToggleBitmapButton* record = m_button(IDC_BTN_RECORD))
        recording ? record->SetPressed() : record->ClearPressed();
    if (CToggleBitmapButton* preview = m_button(IDC_BTN_PREVIEW))
        recording ? preview->ClearPressed() : preview->SetPressed();
}

void Recorder::OnRecord() {
    PlaySound(MAKEINTRESOURCE(IDR_SOUND_RECORD), g_hInstance, SND_RESOURCE | SND_ASYNC);
    m_window.KillTimer(TIMER_RECORD);
    m_limit = 0;
    g_recordSeconds = 0;
    if (g_recording.load() != 1) {
        Start();
        return;
    }
    g_captureWnd.Stop();
    Close();
    ShowRecording(false);
    g_captureWnd.Run();
    m_window.Invalidate(FALSE);
    m_refreshTips();
    // A write or the close that failed (a full disk), and a first-frame picture that could not
    // be written, are said here, where no lock is held; the recordings that other commands end
    // keep their finished file without a word.
    ShowEndFailures();
}

void Recorder::Start() {
    // Its initialisation switches the capture to 640x480, the size recordings are made at;
    // every way out but OK returns to the size in use before.
    CRecorderSettingDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;

    // The name is claimed (an empty file of ours) before the writer opens it over itself: a
    // recording begun within the same second, here or by another instance on this folder, takes
    // the next free name instead of emptying this one, and so does one whose first-frame
    // picture's name is taken.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::u16string path;
    const bool claimed = ClaimTimeNamedFile(path, g_paths.videoDir, now, u".avi", u".bmp");
    ms::CopyBounded(g_aviPath, MAX_PATH, path);
    if (!claimed) {
        const std::u16string reason = ms::LastErrorReason();
        g_captureWnd.PutBackSize(dlg.SizeFound());
        ShowCreateFailure(reason);
        return;
    }

    // Without a file there is no recording: no counter, no picture, no entry in the strip. The
    // writer keeps the video to the limit itself: the timer's tick that stops the recording
    // comes up to a second after the limit's last frame. A failed write is told at once.
    SetAviFailureNotice(m_window.m_hWnd, WM_APP_RECORD_FAILED);
    if (!OpenAviWriter(dlg.m_timeLimitOn ? dlg.m_timeLimit : 0)) {
        // Our empty file goes, unless the writer removed it already.
        DeleteFile(g_aviPath);
        g_captureWnd.PutBackSize(dlg.SizeFound());
        ShowCreateFailure();
        return;
    }
    m_sizeFound = dlg.SizeFound();
    SaveFirstFrame();

    m_limit = dlg.m_timeLimitOn ? dlg.m_timeLimit : 0x7FFFFFFF;
    m_window.SetTimer(TIMER_RECORD, 1000);
    g_captureWnd.Stop();
    g_captureWnd.Run();
    ShowRecording(true);
    // Frames counted before this recording do not belong to its seconds.
    g_recordFrameCount = 0;
    g_recording = 1;
    m_refreshTips();
}

void Recorder::SaveFirstFrame() {
    m_pictureFailure.reset();
    if (g_captureWnd.IsRunning())
        WaitForFrameCopy();
    // The still road copies the frame whole under the frame lock.
    m_stills.Save(nullptr, 0, 2, &m_pictureFailure);
}

void Recorder::OnWriteFailed() {
    // A writer that failed (a full disk) has finished its file: the recording stops, and
    // closing it says why.
    if (g_recording.load() == 1 && GetAviWriterError(nullptr, 0))
        OnRecord();
}

void Recorder::OnTimerTick() {
    // Should the failure's message not have come yet.
    if (g_recording.load() == 1 && GetAviWriterError(nullptr, 0)) {
        OnRecord();
        return;
    }
    // Every 15 frames written are a second of video; frames beyond count towards the next.
    int frames = g_recordFrameCount.load();
    do {
        if (frames < kFramesPerCountedSecond)
            return;
    } while (!g_recordFrameCount.compare_exchange_weak(frames, frames - kFramesPerCountedSecond));
    OnSecond();
}

void Recorder::OnSecond() {
    // A tick that arrives after the recording ended counts nothing and starts nothing.
    if (g_recording.load() != 1) {
        m_window.KillTimer(TIMER_RECORD);
        return;
    }
    const int seconds = g_recordSeconds.fetch_add(1) + 1;
    if (m_limit > 0 && seconds >= m_limit) {
        m_window.KillTimer(TIMER_RECORD);
        OnRecord();
    }
}

int Recorder::End() {
    if (g_recording.load() != 1)
        return 0;
    g_captureWnd.Stop();
    Close();
    if (m_window.m_hWnd) {
        m_window.KillTimer(TIMER_RECORD);
        if (CToggleBitmapButton* record = m_button(IDC_BTN_RECORD); record && record->m_hWnd)
            record->ClearPressed();
    }
    m_limit = 0;
    g_recordSeconds = 0;
    return 1;
}

void Recorder::Close() {
    g_recording = 0;
    // Whatever ends the recording, the capture returns to the size in use before Recorder
    // Setting switched it to the recording's, storing nothing; a size the operator chose during
    // the recording (F10 to F12, the Video Setting) stays. The graph was stopped, so it is only
    // configured here: whoever ended the recording runs it again or lets it go.
    if (g_captureWnd.HoldsRecordingSize())
        g_captureWnd.PutBackSize(m_sizeFound);
    WCHAR thumbnail[MAX_PATH];
    // The strip lists a recording by its first-frame picture's name, also one whose picture
    // could not be written or had no frame to be made of: the strip draws a stand-in in its
    // place, and its commands act on the recording. A recording without a frame is gone with
    // its picture, and not listed.
    m_keptSeconds = -1;
    if (CloseAviWriter(thumbnail, &m_keptSeconds))
        ListVideo(thumbnail);
}

void Recorder::ShowCreateFailure(std::u16string reason) {
    if (reason.empty()) {
        WCHAR writers[256];
        if (!GetAviWriterError(writers, 256))
            return;
        reason = writers;
    }
    m_window.MessageBox(
        ms::ui::FailureText(LangString(u"RecordFileFail", u"The video file could not be created."),
                            {g_aviPath, reason})
            .c_str(),
        nullptr, MB_ICONEXCLAMATION | MB_OK);
}

void Recorder::ShowEndFailures() {
    std::u16string text;
    WCHAR reason[256];
    if (GetAviWriterError(reason, 256)) {
        std::vector<ms::ui::KeptRecording> kept;
        if (m_keptSeconds >= 0)
            kept.push_back({g_aviPath, m_keptSeconds});
        text = ms::ui::RecordingWriteFailure(kept, g_aviPath, reason);
    }
    // The picture matters only beside a recording that was kept, which the strip lists with a
    // stand-in in its place; said once.
    if (m_pictureFailure && m_keptSeconds >= 0) {
        if (!text.empty())
            text += u"\n\n";
        text += ms::ui::FailureText(LangString(u"RecordPictureFail",
                                               u"The first-frame picture of the video could "
                                               u"not be written."),
                                    {std::u16string(g_aviPath) + u".bmp", *m_pictureFailure});
    }
    m_pictureFailure.reset();
    if (!text.empty())
        m_window.MessageBox(text.c_str(), nullptr, MB_ICONEXCLAMATION | MB_OK);
}

void Recorder::ListVideo(LPCWSTR thumbnail) {
    // The strip lists a video by its first-frame picture; the last one is also kept here.
    swprintf(m_listedVideo, MAX_PATH, u"%s", thumbnail);
    if (g_thumbnailView)
        g_thumbnailView->AddVideo(thumbnail);
}
