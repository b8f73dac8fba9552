// CVideoPlayerDlg: Wavenor's modal "Video Player". It plays one recorded MP4 through the stream
// engine into its video area, with play/pause, stop, first, previous and next chapter and last
// buttons and a trackbar (0..1000) that follows the position every 100 ms and seeks where the
// operator clicks it or drops its knob, while playing and while paused; while the operator holds
// the knob, the position timer leaves it alone. The caller builds it on its stack without parent,
// sets m_itemPath to the file list's item (the recording's companion picture "<video>.mp4.png") and
// runs it modally; the player drops the item path's last four characters to get the MP4.
//
// States: playing (a player, not paused, position timer running, seek buttons enabled),
// paused (seek buttons disabled), stopped (no player, timer off, trackbar at 0). The end of the
// file stops and the video area goes dark; Play then starts the file again from the beginning.
// A recording of a single frame is the exception: its end stops with its frame still shown, as
// there would otherwise be nothing to see of it.
//
// Each start shows the recording's first frame at once, read by the program itself
// (FirstFrame.h), until the library's frames follow: the library shows its first picture only
// when its threads have decoded it in time, which a recording of one frame on a busy machine
// may never see.
//
// A file that cannot be played is said, with its path and why: one that is not there, cannot be
// read or is empty before the library is given it (VideoOpenTrouble); one that holds no video
// frame when the player opens (it does not open as an MP4, or FFmpeg finds no frame in it),
// which the library is then never given; one the library cannot read as a video (it ends, or
// fails, without a frame) when the position timer sees it, for a file that was not decided at
// the start (one of another codec), so that the decision never holds up the window.
#pragma once

#include "kit/ButtonTips.h"
#include "kit/ToggleBitmapButton.h"
#include "wifi/LiveVideoWnd.h"
#include "wifi/SeekTrackbar.h"

#include "platform/mfc/AfxCmn.h"
#include "platform/mfc/AfxWin.h"

#include <memory>
#include <optional>
#include <string>

class StreamInstance;
class StreamPlayer;

// What keeps the recording `video` from playing that is known before the player tries it, as
// the message that says so: a file that is not there, one that cannot be read (with the
// system's reason) or an empty one. Empty when none of them.
std::u16string VideoOpenTrouble(const std::u16string& video);

class CVideoPlayerDlg : public CDialog {
public:
    CVideoPlayerDlg();
    ~CVideoPlayerDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg void OnFirst();
    afx_msg void OnPrevious();
    afx_msg void OnPlayPause();
    afx_msg void OnStop();
    afx_msg void OnNext();
    afx_msg void OnLast();
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnNcHitTest(CPoint pt);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    // For tests: the player while one exists, and the state flags.
    const StreamPlayer* Player() const { return m_player.get(); }
    bool Started() const { return m_started; }
    bool Paused() const { return m_paused; }

    CSeekTrackbar m_trackbar; // 1115
    CLiveVideoWnd m_video;    // 1113
    CString m_itemPath;       // set by the caller
    CString m_videoPath;      // m_itemPath without its last four characters

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void SetupToolbar();
    void CreateToolTipCtrl();
    void RefreshToolTips();
    void OpenAndPlay();
    void EnableSeekButtons(BOOL enable);
    // Plays on from the trackbar's value (0..1000) of the length.
    void SeekToTrackbar(int value);
    void ReleasePlayer();
    // Stops the player and says that its file cannot be played: the library ended or failed
    // without a frame.
    void SayNotPlayable();
    // The stopped state: the buttons, the trackbar and the timer (the player is gone or kept).
    void ShowStopped();
    // The end of a recording of one frame: stops with the frame kept in the video area.
    void StopOnTheOnlyFrame();

    CToggleBitmapButton m_playPause;
    CBitmapButton m_stop, m_first, m_previous, m_next, m_last;
    ms::ui::ButtonTipEntry m_tips[7];
    HWND m_toolTip = nullptr;
    HDC m_backgroundDC = nullptr;
    HBITMAP m_background = nullptr;
    HGDIOBJ m_replacedBitmap = nullptr;
    HBRUSH m_videoBrush = nullptr;

    std::unique_ptr<StreamInstance> m_vlc;
    std::unique_ptr<StreamPlayer> m_player;
    // The stopped player of a recording of one frame that ended, kept for its frame, which the
    // video area goes on showing until the next start or the window closes.
    std::unique_ptr<StreamPlayer> m_ended;
    // The recording holds one frame only (read at the start).
    bool m_onlyFrame = false;
    long long m_length = 1; // milliseconds, as last reported
    // Where to play on once the player, started again, knows its length: a knob let go after
    // the recording ended under it (trackbar value 0-1000).
    std::optional<int> m_pendingSeek;
    bool m_paused = false;
    bool m_started = false;
};
