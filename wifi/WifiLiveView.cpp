// The live stream in the video area and the snapshots taken of it. The stream is read, decoded
// and handed over by wifi::LiveStream on its own thread; its frames are painted by the video
// area (CLiveVideoWnd); its events (a new size, a recording's file set aside, its end) come as
// posted messages. A stream that ends by itself is connected again while the live view is on.
// What is here runs on the UI thread.
#include "wifi/CameraLink.h"
#include "wifi/FileListView.h"
#include "wifi/LiveStream.h"
#include "wifi/SnapshotWriter.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"

#include "kit/LangText.h"
#include "kit/TimeNamedFile.h"

#include "platform/services/Sound.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Handle.h"
#include "platform/win/core/Time.h"
#include "platform/win/core/WString.h"
#include "res/WavenorResource.h"

#include <vector>

namespace {

constexpr int kShutterSound = 181;
// A snapshot shows the camera's present: a frame older than this is not written.
constexpr long long kFreshFrameMs = 1000;
// A lost stream is connected again after this, and again as long as it fails.
constexpr UINT kReconnectMs = 2000;

} // namespace

void CWifiMicroscopeDlg::StartLiveView() {
    if (g_previewState == 3 || m_freezeDue) {
        // The stream kept running behind the still view: unfreezing shows it again without a
        // new connection. A frozen frame still being written is called off the same way.
        FreezeLiveImage(TRUE);
        g_previewState = 2;
        if (m_stream && m_stream->Running())
            return;
        // The stream ended while the frame was frozen: connect again.
    }
    m_playing = 0;
    // The old stream goes first: a recording it fed is finished and listed before the next
    // begins.
    ReleasePlayer();
    // A resolution change's restart is this one.
    g_streamRestartDue = false;
    m_resolutionTaken = false;
    OpenStream();

    m_playing = 1;
    g_previewState = 2;
    EnableCaptureButtons();
    EnableToolButtons();
    LoadVideoAreaText(true);
    SetDlgItemText(IDC_VIDEO, g_statusText);
    SetTimer(TIMER_FIRST_FRAME, 3000, nullptr);
}

void CWifiMicroscopeDlg::OpenStream() {
    KillTimer(TIMER_STREAM_RECONNECT);
    m_streamEndSeen = false;
    m_stream = std::make_unique<wifi::LiveStream>(StreamUrl(ReadCameraLink()));
    m_stream->SetOutputWindow(m_videoWnd.m_hWnd);
    m_stream->SetEventWindow(m_hWnd, WM_APP_STREAM_EVENT);
    m_videoWnd.SetStream(m_stream.get());
    m_stream->Start();
    // A recording goes on into a new file from the new stream: one the stream was restarted
    // under, and one still waiting for its first frame when its stream ended.
    if (g_isRecording == 1 && !BeginRecordingFile())
        EndRecordingState();
}

void CWifiMicroscopeDlg::StopLiveView() {
    m_playing = 0;
    ReleasePlayer();
}

LRESULT CWifiMicroscopeDlg::OnStreamEvent(WPARAM, LPARAM) {
    FollowStream();
    return 0;
}

void CWifiMicroscopeDlg::FollowStream() {
    if (!m_stream)
        return;
    int width = 0, height = 0;
    if (m_stream->VideoSize(width, height)) {
        if (width != g_captureWidth || height != g_captureHeight) {
            ReadVideoSize();
            UpdateStatusTexts();
        }
        // Frames came again: a stall from now on is said with the connecting text.
        if (m_streamEndSaid) {
            m_streamEndSaid = false;
            SetDlgItemText(IDC_VIDEO, g_statusText);
        }
    }
    // A write that failed (a full disk) ends the recording at once; a change of size goes on in
    // the next file first, also when the connection ended right after it: the frames of the new
    // size are the recording's too.
    if (g_isRecording == 1 && m_stream->RecorderFailed())
        FollowRecordingFailure();
    if (g_isRecording == 1 && m_stream->RecorderResized())
        FollowRecordingSize();
    const bool ended = !m_stream->Running();
    // A resolution change's restart follows the end the camera made.
    if (!ended || m_streamEndSeen || g_streamRestartDue)
        return;
    m_streamEndSeen = true;
    if (m_playing == 1)
        SetTimer(TIMER_STREAM_RECONNECT, kReconnectMs, nullptr);
    // The camera's refusal and a part no picture has are said in the video area until frames
    // come; a lost connection keeps the connecting text.
    const std::u16string why = StreamEndWords();
    const wifi::LiveStream::End end = m_stream->Ending();
    if (end == wifi::LiveStream::End::Refused || end == wifi::LiveStream::End::NotHttp ||
        end == wifi::LiveStream::End::TooLarge) {
        SetDlgItemText(IDC_VIDEO, why.c_str());
        m_streamEndSaid = true;
    }
    if (g_isRecording == 1)
        FollowRecordingStreamEnd(why);
}

std::u16string CWifiMicroscopeDlg::StreamEndWords() const {
    WCHAR text[256];
    switch (m_stream ? m_stream->Ending() : wifi::LiveStream::End::None) {
    case wifi::LiveStream::End::Refused:
        GetLangText(u"StreamRefused", text, 256, u"The camera refused the stream:");
        return std::u16string(text) + u" HTTP " + ms::FromUtf8(m_stream->EndStatus());
    case wifi::LiveStream::End::NotHttp:
        // The camera's line as it came (cut and printable), not a code FFmpeg made of it.
        GetLangText(u"StreamNotHttp", text, 256, u"The camera's answer is not valid HTTP:");
        return std::u16string(text) + u" " + ms::FromUtf8(m_stream->EndStatus());
    case wifi::LiveStream::End::TooLarge:
        GetLangText(u"StreamPartTooLarge", text, 256,
                    u"The camera sent a picture larger than 32 MB; the connection was closed.");
        return text;
    default:
        GetLangText(u"StreamLost", text, 256, u"The connection to the camera was lost.");
        return text;
    }
}

void CWifiMicroscopeDlg::ReleasePlayer() {
    if (!m_stream)
        return;
    m_videoWnd.SetStream(nullptr);
    // The recording first, so that it holds every frame up to now; then the connection.
    FinishRecordingFile();
    m_stream.reset();
}

void CWifiMicroscopeDlg::TakeSnapshot() {
    TakeSnapshotFor(TimedSeriesRef{});
}

bool CWifiMicroscopeDlg::TakeSnapshotFor(const TimedSeriesRef& series) {
    if (m_playing != 1 || !m_stream)
        return false;
    ReadVideoSize();
    // The frame's bytes only: decoding and encoding 1280 x 1024 pixels would hold up the live
    // view for a few hundred milliseconds.
    wifi::SnapshotWriter::Snapshot snapshot;
    if (!m_stream->CopyKeptFrame(snapshot.jpeg, kFreshFrameMs))
        return false; // no picture from the camera within the last second: as before Preview
    snapshot.series = series;
    wifi::SnapshotWriter& writer = Snapshots();
    if (g_fileListView)
        snapshot.thumbnailSize = g_fileListView->ThumbnailSize();
    // The name is claimed (an empty file of ours, which the writer replaces with the picture):
    // a snapshot still being written, or one that another instance on this folder takes within
    // the same second, keeps its own file.
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (!ClaimTimeNamedFile(snapshot.path, g_paths.pictureDir, now, u".png")) {
        TellSnapshotEnd(series,
                        {TimedPictureAnswer::NotWritten, snapshot.path, ms::LastErrorReason()});
        return true;
    }
    snapshot.claimed = true;
    writer.Write(std::move(snapshot));
    return true;
}

wifi::SnapshotWriter& CWifiMicroscopeDlg::Snapshots() {
    if (!m_snapshots)
        m_snapshots = std::make_unique<wifi::SnapshotWriter>(m_hWnd, WM_APP_SNAPSHOT_WRITTEN);
    return *m_snapshots;
}

LRESULT CWifiMicroscopeDlg::OnSnapshotWritten(WPARAM, LPARAM) {
    TakeWrittenSnapshots(false);
    return 0;
}

void CWifiMicroscopeDlg::TakeWrittenSnapshots(bool closing) {
    if (!m_snapshots)
        return;
    for (wifi::SnapshotWriter::Snapshot& snapshot : m_snapshots->Take()) {
        if (snapshot.keepPicture) {
            // A frozen frame: whole in its file also when the window is closing, with no view
            // to show it in then (closing took the view and called the freeze off).
            TakeFrozenFrame(snapshot.written, std::move(snapshot.picture));
        } else {
            if (snapshot.written) {
                ListPicture(snapshot.path.c_str(),
                            snapshot.thumbnail.bits.empty() ? nullptr : &snapshot.thumbnail);
                if (!closing)
                    PlaySound(MAKEINTRESOURCE(kShutterSound), g_hInstance,
                              SND_RESOURCE | SND_ASYNC);
            }
            // Counted once it is in the list.
            TellSnapshotEnd(snapshot.series, {snapshot.written ? TimedPictureAnswer::Written
                                                               : TimedPictureAnswer::NotWritten,
                                              snapshot.path, snapshot.reason});
        }
    }
}

void CWifiMicroscopeDlg::FinishSnapshots() {
    if (!m_snapshots)
        return;
    m_snapshots->Wait();
    TakeWrittenSnapshots(true);
}

bool CWifiMicroscopeDlg::WriteFrozenFrame(const std::u16string& path) {
    // The frame's bytes only, as for a snapshot: decoding, encoding and reading back 1280 x 1024
    // pixels here would hold up the live view.
    wifi::SnapshotWriter::Snapshot frame;
    if (!m_stream || !m_stream->CopyKeptFrame(frame.jpeg, kFreshFrameMs))
        return false;
    frame.path = path;
    frame.keepPicture = true;
    Snapshots().Write(std::move(frame));
    ++m_freezesWriting;
    return true;
}

bool CWifiMicroscopeDlg::ReadVideoSize() {
    int width = 0, height = 0;
    if (!m_stream || !m_stream->VideoSize(width, height))
        return false;
    g_captureWidth = width;
    g_captureHeight = height;
    return true;
}
