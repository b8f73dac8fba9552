// The Video Setting dialog: the camera's resolution and its six picture settings. The dialog
// keeps no settings: every change is sent to the camera when it is made, and every opening sends
// the six defaults (the camera cannot be asked what it holds), up to the first that fails. A
// resolution change asks the main window to restart the stream five seconds later, when the
// camera streams in the new size.
//
// The requests go through the main window (CWifiMicroscopeDlg::AskCamera), off the UI thread,
// and the dialog follows each answer there: a value the camera did not take goes back to the one
// it took last (the slider, its edit, the resolution list), so that the dialog never shows a
// value the camera refused; the main window says why once. A slider's or spin's value that waits
// behind a slow camera is replaced by the next value of its control, so that the camera gets
// the last value asked without the ones on the way. OK and Exit stay disabled while a
// resolution change waits for its answer. The answers to a dialog closed meanwhile are the main
// window's alone.
#pragma once

#include "platform/mfc/AfxCmn.h"
#include "platform/mfc/AfxWin.h"

#include <cstddef>
#include <map>
#include <vector>

// One picture setting of the camera and its controls. The ids are the camera's (those of the
// Video4Linux2 controls of the same names).
struct CameraControl {
    int sliderId, editId, spinId;
    int controlId;
    int min, max, defaultValue;
};
// In the order the defaults are sent: brightness, contrast, saturation, hue, gamma, sharpness.
extern const CameraControl kCameraControls[6];

class CWifiMicroscopeDlg;

class CWifiVideoSettingDlg : public CDialog {
public:
    explicit CWifiVideoSettingDlg(CWifiMicroscopeDlg& main);

    BOOL OnInitDialog() override;
    void LoadLangTexts();
    // The camera took the first `takenCount` requests of the job `ticket` this dialog sent, and
    // not the others.
    void FollowCameraAnswer(unsigned long long ticket, size_t takenCount);

protected:
    afx_msg void OnDefault();
    afx_msg void OnSliderReleased(UINT id, NMHDR* header, LRESULT* result);
    afx_msg void OnSliderCustomDraw(UINT id, NMHDR* header, LRESULT* result);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnResolutionChange();
    DECLARE_MESSAGE_MAP()

private:
    // The values sent as one job, each with its control (an index of kCameraControls).
    struct SentValue {
        int control;
        int value;
    };
    struct Sent {
        std::vector<SentValue> values;
        int resolution = -1; // the resolution list's entry, for a resolution change
    };
    // What the camera took last of a control or the resolution list, and the requests for it
    // that are not answered yet: the last answer decides what is shown.
    struct Kept {
        int value = 0;
        int out = 0;
    };

    void SendValues(std::vector<SentValue> values);
    // The slider and edit of control `index` at `value`, in the edit as a change shows it.
    void ShowValue(int index, int value, const char16_t* format);
    void EnableClosing(bool enable);

    CWifiMicroscopeDlg& m_main;
    std::map<unsigned long long, Sent> m_sent;
    Kept m_controls[6]; // as kCameraControls
    Kept m_resolution;
};
