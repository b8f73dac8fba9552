// The main window's hand-over of a strip item: a picture to the photo-measure window, a
// recording to the video player. The strip and its file commands are StripFiles'.
#include "measure/PhotoMeasureDlg.h"
#include "shell/MicroscopeDlg.h"

#include "media/AviPlayerDlg.h"
#include "platform/win/core/WString.h"

#include <string>

LRESULT CMicroscopeDlg::OnOpenPicture(WPARAM, LPARAM) {
    if (m_strip.SelectedPictureOpens())
        OpenPhotoMeasureWindow(m_strip.SelectedPath());
    return 0;
}

LRESULT CMicroscopeDlg::OnPlayVideo(WPARAM, LPARAM) {
    const std::u16string video = m_strip.SelectedVideo();
    if (video.empty())
        return 0;
    // The camera rests while the player runs; a running recording ends first, its file
    // closed and listed, as before any stop of the graph.
    EndRecording();
    StopCapture();
    m_playing = true;
    RunVideoPlayer(video.c_str());
    m_playing = false;
    // However the player was left (its close button, Alt+F4, the window manager's close), the
    // camera starts again; not when it was closed on the program's way out, or after a
    // shut-down that began meanwhile.
    ReconnectDevice();
    return 0;
}

// One window per picture, beside the main window; it deletes itself when closed, so no pointer
// is kept.
void CMicroscopeDlg::OpenPhotoMeasureWindow(LPCWSTR picturePath) {
    CPhotoMeasureDlg::Open(CString(picturePath), this, m_hWnd);
}

// The player runs modally; OnPlayVideo stops and starts the camera around it.
void CMicroscopeDlg::RunVideoPlayer(LPCWSTR videoPath) {
    CAviPlayerDlg player;
    ms::CopyBounded(player.m_filePath, MAX_PATH, videoPath);
    player.DoModal();
}
