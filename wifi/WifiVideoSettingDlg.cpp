#include "wifi/WifiVideoSettingDlg.h"

#include "kit/DialogTexts.h"
#include "wifi/CameraLink.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"

#include "measure/Units.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Format.h"
#include "res/WavenorResource.h"

#include <algorithm>
#include <string>

const CameraControl kCameraControls[6] = {
    {IDC_WV_BRIGHTNESS_SLIDER, IDC_WV_BRIGHTNESS_VALUE, IDC_WV_BRIGHTNESS_SPIN, 9963776, 0, 255,
     100},
    {IDC_WV_CONTRAST_SLIDER, IDC_WV_CONTRAST_VALUE, IDC_WV_CONTRAST_SPIN, 9963777, 0, 127, 41},
    {IDC_WV_SATURATION_SLIDER, IDC_WV_SATURATION_VALUE, IDC_WV_SATURATION_SPIN, 9963778, 0, 37, 31},
    {IDC_WV_HUE_SLIDER, IDC_WV_HUE_VALUE, IDC_WV_HUE_SPIN, 9963779, -15, 15, -2},
    {IDC_WV_GAMMA_SLIDER, IDC_WV_GAMMA_VALUE, IDC_WV_GAMMA_SPIN, 9963792, 1, 5, 5},
    {IDC_WV_SHARPNESS_SLIDER, IDC_WV_SHARPNESS_VALUE, IDC_WV_SHARPNESS_SPIN, 9963803, 0, 10, 0},
};

namespace {

// The resolution list's entries and the camera's index of each.
struct ResolutionEntry {
    LPCWSTR text;
    int videoIndex;
};
constexpr ResolutionEntry kResolutions[] = {{u"320*240", 5}, {u"640*480", 3}, {u"1280*1024", 4}};

const CameraControl* ControlOfSlider(int id) {
    for (const CameraControl& c : kCameraControls)
        if (c.sliderId == id)
            return &c;
    return nullptr;
}

const CameraControl* ControlOfSpin(int id) {
    for (const CameraControl& c : kCameraControls)
        if (c.spinId == id)
            return &c;
    return nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CWifiVideoSettingDlg, CDialog)
ON_BN_CLICKED(IDC_WV_DEFAULT, OnDefault)
ON_NOTIFY_RANGE(NM_RELEASEDCAPTURE, IDC_WV_BRIGHTNESS_SLIDER, IDC_WV_HUE_SLIDER, OnSliderReleased)
ON_NOTIFY_RANGE(NM_CUSTOMDRAW, IDC_WV_BRIGHTNESS_SLIDER, IDC_WV_HUE_SLIDER, OnSliderCustomDraw)
ON_WM_VSCROLL()
ON_CBN_SELCHANGE(IDC_WV_RESOLUTION, OnResolutionChange)
END_MESSAGE_MAP()

CWifiVideoSettingDlg::CWifiVideoSettingDlg(CWifiMicroscopeDlg& main)
    : CDialog(IDD_WIFI_VIDEO_SETTING, &main), m_main(main) {}

BOOL CWifiVideoSettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadLangTexts();
    return TRUE;
}

void CWifiVideoSettingDlg::LoadLangTexts() {
    static const DialogText texts[] = {
        {u"VideoSetting", u"Video Setting", 0},
        {u"DeviceName", u"Device Name", IDC_WV_DEVICE_LABEL},
        {u"VideoCaptionDevice", u"Video Capture Device", IDC_WV_DEVICE_BOX},
        {u"DeviceSetting", u"Device Setting", IDC_WV_SETTING_BOX},
        {u"VideoNorm", u"Video Norm", IDC_WV_NORM_LABEL},
        {u"VideoResolution", u"Video Resolution", IDC_WV_RESOLUTION_LABEL},
        {u"VideoProperies", u"Video Properies", IDC_WV_PROPERTIES_BOX},
        {u"Brightness", u"Brightness", IDC_WV_BRIGHTNESS_LABEL},
        {u"Contrast", u"Contrast", IDC_WV_CONTRAST_LABEL},
        {u"Saturation", u"Saturation", IDC_WV_SATURATION_LABEL},
        {u"Hue", u"Hue", IDC_WV_HUE_LABEL},
        {u"Gamma", u"Gamma", IDC_WV_GAMMA_LABEL},
        {u"Sharpness", u"Sharpness", IDC_WV_SHARPNESS_LABEL},
        {u"Default", u"Default", IDC_WV_DEFAULT},
        {u"Exit", u"Exit", IDCANCEL},
        {u"Ok", u"OK", IDOK},
    };
    SetDialogTexts(m_hWnd, texts);

    SendDlgItemMessage(IDC_WV_DEVICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Pixaro2Cam"));
    SendDlgItemMessage(IDC_WV_DEVICE, CB_SETCURSEL, 0, 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WV_DEVICE), FALSE);
    SendDlgItemMessage(IDC_WV_NORM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"MJPEG"));
    SendDlgItemMessage(IDC_WV_NORM, CB_SETCURSEL, 0, 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WV_NORM), FALSE);
    for (const ResolutionEntry& entry : kResolutions)
        SendDlgItemMessage(IDC_WV_RESOLUTION, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(entry.text));
    int selected = 2; // any other size, also one not known yet
    if (g_captureWidth == 320 && g_captureHeight == 240)
        selected = 0;
    else if (g_captureWidth == 640 && g_captureHeight == 480)
        selected = 1;
    SendDlgItemMessage(IDC_WV_RESOLUTION, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    m_resolution.value = selected;
    for (size_t i = 0; i < std::size(kCameraControls); ++i)
        m_controls[i].value = kCameraControls[i].defaultValue;
    OnDefault();
}

void CWifiVideoSettingDlg::SendValues(std::vector<SentValue> values) {
    std::vector<std::string> urls;
    for (const SentValue& v : values)
        urls.push_back(CommandUrl(ReadCameraLink(), kCameraControls[v.control].controlId, v.value));
    CWifiMicroscopeDlg::CameraAsk ask{this};
    // A slider's or spin's value gives way to the next one of its control until it is sent.
    if (values.size() == 1)
        ask.control = kCameraControls[values[0].control].controlId;
    const unsigned long long ticket = m_main.AskCamera(std::move(urls), ask);
    if (!ticket)
        return;
    // A ticket that comes back is a value replaced, never sent: it is out no more.
    Sent& sent = m_sent[ticket];
    for (const SentValue& v : sent.values)
        --m_controls[v.control].out;
    for (const SentValue& v : values)
        ++m_controls[v.control].out;
    sent = Sent{std::move(values)};
}

void CWifiVideoSettingDlg::ShowValue(int index, int value, const char16_t* format) {
    const CameraControl& c = kCameraControls[index];
    SendDlgItemMessage(c.sliderId, TBM_SETPOS, TRUE, value);
    WCHAR text[16];
    swprintf(text, 16, format, value);
    SetDlgItemText(c.editId, text);
}

void CWifiVideoSettingDlg::EnableClosing(bool enable) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), enable);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), enable);
}

void CWifiVideoSettingDlg::FollowCameraAnswer(unsigned long long ticket, size_t takenCount) {
    const auto found = m_sent.find(ticket);
    if (found == m_sent.end())
        return;
    const Sent sent = std::move(found->second);
    m_sent.erase(found);
    for (size_t i = 0; i < sent.values.size(); ++i) {
        const SentValue& v = sent.values[i];
        Kept& kept = m_controls[v.control];
        --kept.out;
        if (i < takenCount)
            kept.value = v.value;
        else if (kept.out == 0 &&
                 SendDlgItemMessage(kCameraControls[v.control].sliderId, TBM_GETPOS) != kept.value)
            ShowValue(v.control, kept.value, u"%3d");
    }
    if (sent.resolution >= 0) {
        --m_resolution.out;
        if (takenCount > 0)
            m_resolution.value = sent.resolution;
        if (m_resolution.out == 0) {
            SendDlgItemMessage(IDC_WV_RESOLUTION, CB_SETCURSEL,
                               static_cast<WPARAM>(m_resolution.value), 0);
            EnableClosing(true);
        }
    }
}

void CWifiVideoSettingDlg::OnDefault() {
    std::vector<SentValue> values;
    for (size_t i = 0; i < std::size(kCameraControls); ++i) {
        const CameraControl& c = kCameraControls[i];
        SendDlgItemMessage(c.sliderId, TBM_SETRANGEMIN, FALSE, c.min);
        SendDlgItemMessage(c.sliderId, TBM_SETRANGEMAX, TRUE, c.max);
        ShowValue(static_cast<int>(i), c.defaultValue, u"%d");
        values.push_back({static_cast<int>(i), c.defaultValue});
    }
    // One job: the first request that fails ends the sending, with one box, as a camera that
    // does not answer would otherwise take each request's time-out in turn.
    SendValues(std::move(values));
}

void CWifiVideoSettingDlg::OnSliderReleased(UINT id, NMHDR*, LRESULT* result) {
    *result = 0;
    const CameraControl* c = ControlOfSlider(static_cast<int>(id));
    if (!c)
        return;
    const int value = static_cast<int>(SendDlgItemMessage(c->sliderId, TBM_GETPOS));
    WCHAR text[16];
    swprintf(text, 16, u"%3d", value);
    SetDlgItemText(c->editId, text);
    SendValues({{static_cast<int>(c - kCameraControls), value}});
}

void CWifiVideoSettingDlg::OnSliderCustomDraw(UINT, NMHDR*, LRESULT* result) {
    *result = 0;
}

void CWifiVideoSettingDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    const int id = bar ? ::GetDlgCtrlID(bar->m_hWnd) : 0;
    const CameraControl* c = ControlOfSpin(id);
    if (c && (code == SB_LINEUP || code == SB_LINEDOWN)) {
        const int current = static_cast<int>(SendDlgItemMessage(c->sliderId, TBM_GETPOS));
        const int next = std::clamp(current + (code == SB_LINEUP ? 1 : -1), c->min, c->max);
        if (next != current) {
            const int index = static_cast<int>(c - kCameraControls);
            ShowValue(index, next, u"%3d");
            SendValues({{index, next}});
        }
    }
    CDialog::OnVScroll(code, pos, bar);
}

void CWifiVideoSettingDlg::OnResolutionChange() {
    const LRESULT item = SendDlgItemMessage(IDC_WV_RESOLUTION, CB_GETCURSEL, 0, 0);
    if (item < 0 || item >= static_cast<LRESULT>(std::size(kResolutions)))
        return;
    CWifiMicroscopeDlg::CameraAsk ask{this};
    ask.resolution = true;
    const unsigned long long ticket =
        m_main.AskCamera({ResolutionUrl(ReadCameraLink(), kResolutions[item].videoIndex)}, ask);
    if (!ticket)
        return;
    // OK and Exit wait for the answer (FollowCameraAnswer).
    EnableClosing(false);
    ++m_resolution.out;
    m_sent[ticket] = Sent{{}, static_cast<int>(item)};
}
