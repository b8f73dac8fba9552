// The dialog shown before a recording starts. While it is open the capture runs at 640x480,
// the size recordings are made at, which is never stored; OK leaves it at 640x480 for the
// recording, takes the Compress box and hands the time limit to the record command
// (m_timeLimitOn and m_timeLimit). Every other way out (Cancel, Esc, the close box, Alt+F4,
// the window manager's close) leaves things as the dialog found them: the capture size in use
// before it opened and the Compress switch.
#pragma once

#include "capture/CaptureWnd.h"

#include "platform/mfc/AfxWin.h"

// 1: recordings are written as Motion-JPEG, 0: uncompressed. Lives for the process, never
// stored; written and read on the user-interface thread.
extern int g_recordCompress;

class CRecorderSettingDlg : public CDialog {
public:
    // `capture` is borrowed; it is the process's capture window outside tests.
    explicit CRecorderSettingDlg(CCaptureWnd& capture = g_captureWnd, CWnd* parent = nullptr);

    int m_frameRate = 20; // validated and kept; recordings are written at their own rate
    int m_timeLimit = 10; // seconds
    int m_timeLimitOn = 1;
    int m_compress = 0; // the box, read into g_recordCompress by OK

    // Runs the dialog; whatever way it ends but OK puts the capture size back (SizeFound).
    INT_PTR DoModal() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The capture size in use when the dialog opened, for the record command to return to
    // when the recording that follows OK ends, or when none follows (the file could not be
    // created).
    const CCaptureWnd::SizeMark& SizeFound() const { return m_sizeFound; }

protected:
    afx_msg void OnTimeLimitCheck();
    afx_msg void OnResolutionChange();
    afx_msg void OnHiddenButton() {}
    DECLARE_MESSAGE_MAP()

private:
    // Switches the capture and enables OK, Cancel and the hidden button when that succeeded.
    void ApplySize(int width, int height);

    CCaptureWnd& m_capture;
    CCaptureWnd::SizeMark m_sizeFound{};
};
