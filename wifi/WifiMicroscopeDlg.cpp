// The main window: construction, start-up, the input hook with its hot keys, timers and
// private messages, the enable sets, the magnification and calibration edits, and closing.
// Layout, painting and resizing are in WifiMainLayout.cpp; menus, texts and tooltips in
// WifiMainMenus.cpp.
#include "wifi/WifiMicroscopeDlg.h"

#include "wifi/CameraRequests.h"
#include "wifi/FileListView.h"
#include "wifi/LiveStream.h"
#include "wifi/SnapshotWriter.h"
#include "wifi/WifiButtons.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiLanguage.h"
#include "wifi/WifiSettings.h"

#include "wifi_measure/StillMeasureView.h"

#include "kit/LangText.h"
#include "measure/CalibrationRules.h"
#include "measure/IniTextFile.h"

#include "platform/win/core/Format.h"
#include "platform/win/core/Locale.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/UserWindows.h"
#include "res/WavenorResource.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The hot keys, each a key pressed without Shift, Ctrl or Alt, and what each stands for: a
// button's click, or a menu item's command where no button gives it. F2 takes a picture, F3 and
// F4 start and stop a recording, F11 and F12 choose the camera's resolution.
struct HotKey {
    WPARAM key;
    int button;
    UINT menuCommand;
};
constexpr HotKey kHotKeys[] = {
    {VK_F2, IDC_CAMERA, 0},
    {VK_F3, IDC_AVI, 0},
    {VK_F4, IDC_AVI, 0},
    {VK_F11, 0, ID_RESOLUTION_640},
    {VK_F12, 0, ID_RESOLUTION_1280},
};

} // namespace

BEGIN_MESSAGE_MAP(CWifiMicroscopeDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_QUERYDRAGICON()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_PREVIEW, StartLiveView)
ON_COMMAND(IDC_CAMERA, TakeSnapshot)
ON_COMMAND(IDC_AVI, OnRecord)
ON_COMMAND(IDC_SETTING, OnDeviceSetting)
ON_COMMAND(IDC_CLOCK, OnTimedCapture)
ON_COMMAND(IDC_SAVE, OnSave)
ON_BN_CLICKED(IDC_MIRROR, OnMirror)
ON_BN_CLICKED(IDC_FLIP, OnFlip)
ON_BN_CLICKED(IDC_NEGATIVE, OnNegative)
ON_BN_CLICKED(IDC_BINARY, OnBinarize)
ON_BN_CLICKED(IDC_RED, OnRedChannel)
ON_BN_CLICKED(IDC_GREEN, OnGreenChannel)
ON_BN_CLICKED(IDC_BLUE, OnBlueChannel)
ON_COMMAND(ID_FILE_SAVE_AS, OnSave)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_DELETE, OnFileDelete)
ON_COMMAND(ID_FILE_DELETE_ALL, OnFileDeleteAll)
ON_MESSAGE(WM_APP_SHOW_PICTURE, OnShowPicture)
ON_MESSAGE(WM_APP_SHOW_VIDEO, OnShowVideo)
ON_MESSAGE(WM_APP_STREAM_EVENT, OnStreamEvent)
ON_MESSAGE(WM_APP_SNAPSHOT_WRITTEN, OnSnapshotWritten)
ON_MESSAGE(WM_APP_CAMERA_ANSWER, OnCameraAnswer)
ON_MESSAGE(WM_APP_OPEN_FAILED, OnOpenFailed)
ON_COMMAND(ID_MEASURE_SETTING, OnMeasureSetting)
ON_BN_CLICKED(IDC_TOOL_LINE, OnToolLine)
ON_BN_CLICKED(IDC_TOOL_CONTINUOUS, OnToolFoldLine)
ON_BN_CLICKED(IDC_TOOL_POINT_LINE, OnToolDotLine)
ON_BN_CLICKED(IDC_TOOL_POLYGON, OnToolPolygon)
ON_BN_CLICKED(IDC_TOOL_RADIUS_CIRCLE, OnToolRadiusCircle)
ON_BN_CLICKED(IDC_TOOL_DIAMETER_CIRCLE, OnToolDiameterCircle)
ON_BN_CLICKED(IDC_TOOL_THREE_POINT_CIRCLE, OnToolThreePointCircle)
ON_BN_CLICKED(IDC_TOOL_ARC, OnToolArc)
ON_BN_CLICKED(IDC_TOOL_ANGLE, OnToolAngle)
ON_BN_CLICKED(IDC_TOOL_FOUR_POINT_ANGLE, OnToolFourPointAngle)
ON_BN_CLICKED(IDC_CALIBRATION, OnCalibrate)
ON_BN_CLICKED(IDC_OTHER, OnOtherMenu)
ON_COMMAND(ID_UNDO, OnUndo)
ON_COMMAND(ID_REDO, OnRedo)
ON_COMMAND(ID_DELETE_MEASUREMENTS, OnDeleteAllMeasurements)
ON_COMMAND(ID_RESOLUTION_640, OnResolution640x480)
ON_COMMAND(ID_RESOLUTION_1280, OnResolution1280x1024)
ON_BN_CLICKED(IDC_PICTURE_TAB, OnPictureTab)
ON_BN_CLICKED(IDC_VIDEO_TAB, OnVideoTab)
ON_EN_CHANGE(IDC_MAGNIFICATION, OnMagnificationChange)
ON_COMMAND_RANGE(ID_LANG_ENGLISH, ID_LANG_CHINESE_TRADITIONAL, OnLanguageCommand)
ON_COMMAND_RANGE(ID_LANG_PORTUGUESE, ID_LANG_TURKISH, OnLanguageCommand)
ON_COMMAND(IDC_EMAIL, OnEmail)
ON_COMMAND(ID_FILE_EMAIL, OnEmail)
ON_COMMAND(ID_FILE_FAVORITE, OnFavorite)
ON_COMMAND(ID_START_SNAPSHOT, OnStartSnapshotProgram)
ON_COMMAND(ID_HELP_ABOUT, OnAbout)
ON_COMMAND(ID_HELP_MANUAL, OnHelpPage)
ON_MESSAGE(WM_SNAPSHOT_TAKE_PICTURE, OnSnapshotProgramRequest)
END_MESSAGE_MAP()

CWifiMicroscopeDlg::CWifiMicroscopeDlg(CWnd* parent) : CDialog(IDD_WAVENOR_MAIN, parent) {
    m_hIcon = ::LoadIcon(g_hInstance, MAKEINTRESOURCE(IDI_WAVENOR));
    m_videoBrush = CreateSolidBrush(RGB(0, 0, 0));
    m_dialogBrush = CreateSolidBrush(0xCFCFCF);
}

CWifiMicroscopeDlg::~CWifiMicroscopeDlg() {
    ReleaseResources();
    DeleteObject(m_videoBrush);
    DeleteObject(m_dialogBrush);
}

void CWifiMicroscopeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_MAGNIFICATION, m_magnification);
    DDV_MaxChars(dx, m_magnification, 5);
}

BOOL CWifiMicroscopeDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* sysMenu = GetSystemMenu(FALSE)) {
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, ID_ABOUT_SYSMENU, about.GetString());
        }
    }

    g_mainWnd = m_hWnd;
    // The sibling snapshot program finds the window by its title and asks it for pictures.
    ms::PublishWindow(m_hWnd, u"Wavenor", {WM_SNAPSHOT_TAKE_PICTURE});
    InitWifiFolders();
    m_exeFolder = g_paths.dataDir;

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CreateDefaultWifiSettings();
    LoadWifiSettings();
    ChooseWifiStartupLanguage();

    LayoutControls();
    m_videoWnd.SubclassDlgItem(IDC_VIDEO, this);
    SetDlgItemText(IDC_MAGNIFICATION, u"60.0");
    BuildMenus();
    RefreshToolTips();
    DisableCaptureButtons();
    DisableToolButtons();
    return TRUE;
}

// ---- Input hook ----

namespace {

// Gives a hot key's command as its button or menu item gives it, and only while that item is
// enabled: with a frame frozen for measuring the Camera and AVI buttons are disabled, and F2 and
// F3 then take no picture of the live stream and start no recording either. True when the message
// is one of the keys, which is then swallowed whether it acted or not.
bool TranslateHotKey(HWND window, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 ||
        ::GetKeyState(VK_MENU) < 0 || (msg.lParam & (1L << 29)) != 0)
        return false;
    const HotKey* key = std::find_if(std::begin(kHotKeys), std::end(kHotKeys),
                                     [&msg](const HotKey& k) { return k.key == msg.wParam; });
    if (key == std::end(kHotKeys))
        return false;
    if (key->button) {
        HWND button = ::GetDlgItem(window, key->button);
        if (button && ::IsWindowEnabled(button))
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(key->button, BN_CLICKED),
                          reinterpret_cast<LPARAM>(button));
    } else {
        const UINT state = ::GetMenuState(::GetMenu(window), key->menuCommand, MF_BYCOMMAND);
        if (state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED)))
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(key->menuCommand, 0), 0);
    }
    return true;
}

} // namespace

BOOL CWifiMicroscopeDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN ||
        msg->message == WM_LBUTTONUP) {
        for (const ButtonTip& entry : m_buttons) {
            if (CRect(entry.rect).PtInRect(msg->pt)) {
                if (m_toolTip)
                    ::SendMessage(m_toolTip, TTM_TRACKPOSITION, 0,
                                  MAKELPARAM(msg->pt.x, msg->pt.y));
                break;
            }
        }
    }
    if (TranslateHotKey(m_hWnd, *msg))
        return TRUE;

    switch (msg->message) {
    case WM_KEYDOWN:
        // The window closes only by its close command, never by Esc or Enter.
        if (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)
            return TRUE;
        break;
    case WM_TIMER:
        if (msg->hwnd != m_hWnd)
            break;
        if (msg->wParam == TIMER_RECORD_TICK) {
            OnRecordTick();
        } else if (msg->wParam == TIMER_RECORD_COMPANION) {
            OnRecordCompanionPoll();
        } else if (msg->wParam == TIMER_FIRST_FRAME) {
            // Polled until the stream knows the video's size, which it learns with the first
            // frame.
            if (m_playing && ReadVideoSize()) {
                KillTimer(TIMER_FIRST_FRAME);
                UpdateStatusTexts();
            }
        } else if (msg->wParam == TIMER_STREAM_RESTART) {
            // A resolution change restarts the stream once one plays.
            if (m_playing && m_stream) {
                ReadVideoSize();
                KillTimer(TIMER_STREAM_RESTART);
                StartLiveView();
            }
        } else if (msg->wParam == TIMER_STREAM_RECONNECT) {
            // A stream that ended by itself, connected again while the live view is on.
            KillTimer(TIMER_STREAM_RECONNECT);
            if (m_playing == 1 && m_stream && !m_stream->Running()) {
                ReleasePlayer();
                OpenStream();
            }
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        OnFileListMouse(*msg);
        break;
    case WM_APP_TAKE_PICTURE:
        // Posted by the timed capture's worker; taken like the Camera button's picture.
        if (msg->hwnd == m_hWnd)
            TakeTimedSnapshot(msg->wParam, msg->lParam);
        break;
    case WM_APP_STORE_CALIBRATION:
        if (msg->hwnd == m_hWnd)
            StoreCalibration();
        break;
    default:
        break;
    }
    return CDialog::PreTranslateMessage(msg);
}

// The calibration just made: shown in edit 1205 and kept under its magnification in the
// calibration file, which is created when it does not exist yet.
void CWifiMicroscopeDlg::StoreCalibration() {
    if (!std::isfinite(g_calibrationZoom) || !std::isfinite(g_calibratedZoom))
        return;
    WCHAR magnification[64];
    swprintf(magnification, 64, u"%.1f", g_calibrationZoom);
    SetDlgItemText(IDC_CALIB_VALUE, m_calibratedField.Show(g_calibratedZoom).GetString());
    // A calibration the file did not take would be gone at the next start: the operator is
    // told while it is still in use.
    if (!::StoreCalibration(g_paths.calibIniPath, magnification, g_calibratedZoom)) {
        WCHAR text[128];
        GetLangText(u"CalibrationNotSaved", text, 128, u"The calibration could not be saved in");
        MessageBox(CString(text) + u"\n" + CString(g_paths.calibIniPath), u"",
                   MB_OK | MB_ICONEXCLAMATION);
    }
    ReadZoomScale();
}

// ---- Enable sets ----

namespace {

void EnableIds(HWND dialog, const int* ids, size_t count, BOOL enable) {
    for (size_t i = 0; i < count; ++i)
        if (HWND h = ::GetDlgItem(dialog, ids[i]))
            ::EnableWindow(h, enable);
}

template <size_t N> void EnableIds(HWND dialog, const int (&ids)[N], BOOL enable) {
    EnableIds(dialog, ids, N, enable);
}

constexpr int kOtherToolButtons[] = {IDC_CALIBRATION, IDC_OTHER};

} // namespace

void CWifiMicroscopeDlg::EnableCaptureButtons() {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREVIEW), TRUE);
    EnableIds(m_hWnd, kCaptureButtons, TRUE);
    GreyCaptureMenuItems();
}

void CWifiMicroscopeDlg::DisableCaptureButtons() {
    EnableIds(m_hWnd, kCaptureButtons, FALSE);
    GreyCaptureMenuItems();
}

// Take Picture, Take Video, the timed capture and Device Settings give the buttons' commands,
// so they are greyed with the buttons: with a frame frozen, Take Picture would otherwise write
// the live stream's frame of another moment than the one shown.
void CWifiMicroscopeDlg::GreyCaptureMenuItems() {
    HMENU bar = ::GetMenu(m_hWnd);
    if (!bar)
        return;
    for (int id : kCaptureButtons) {
        const bool enabled = ::IsWindowEnabled(::GetDlgItem(m_hWnd, id));
        ::EnableMenuItem(bar, static_cast<UINT>(id),
                         MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

void CWifiMicroscopeDlg::EnableToolButtons() {
    EnableIds(m_hWnd, kEffectButtons, TRUE);
    EnableIds(m_hWnd, kToolButtons, TRUE);
    EnableIds(m_hWnd, kOtherToolButtons, TRUE);
}

void CWifiMicroscopeDlg::DisableToolButtons() {
    EnableIds(m_hWnd, kEffectButtons, FALSE);
    EnableIds(m_hWnd, kToolButtons, FALSE);
    EnableIds(m_hWnd, kOtherToolButtons, FALSE);
}

void CWifiMicroscopeDlg::ResetEffectButtons() {
    for (int id : kResetEffectButtons)
        if (CToggleBitmapButton* b = ToggleButton(id); b && b->IsPressed())
            b->ClearPressed();
}

void CWifiMicroscopeDlg::ResetToolButtons() {
    for (int id : kToolButtons)
        if (CToggleBitmapButton* b = ToggleButton(id); b && b->IsPressed())
            b->ClearPressed();
}

CToggleBitmapButton* CWifiMicroscopeDlg::ToggleButton(int id) {
    int toggle = 0;
    for (const WifiButtonRow& row : kWifiButtons) {
        if (!row.toggle)
            continue;
        if (row.id == id)
            return &m_toggleButtons[toggle];
        ++toggle;
    }
    return nullptr;
}

CBitmapButton* CWifiMicroscopeDlg::BitmapButton(int id) {
    int plain = 0;
    for (const WifiButtonRow& row : kWifiButtons) {
        if (row.toggle)
            continue;
        if (row.id == id)
            return &m_bitmapButtons[plain];
        ++plain;
    }
    return nullptr;
}

// ---- Magnification and calibration ----

namespace {

// The typed magnification (TypedMagnification), 0 for a text that is none.
double TypedFieldMagnification(HWND dialog, int id) {
    WCHAR text[64] = {};
    ::GetDlgItemText(dialog, id, text, 64);
    return TypedMagnification(text).value_or(0.0);
}

bool Usable(double v) {
    return std::isfinite(v) && v > 0.0;
}

} // namespace

BOOL CWifiMicroscopeDlg::ReadZoomScale() {
    // The field shows a calibration rounded; while it does, the calibration counts in full. A
    // text it did not show reads as the calibration file's entries do.
    WCHAR shown[64] = {};
    ::GetDlgItemText(m_hWnd, IDC_CALIB_VALUE, shown, 64);
    double calibrated = 0.0;
    if (!m_calibratedField.Read(CString(shown), calibrated))
        calibrated = StoredCalibration(shown).value_or(0.0);
    const double magnification = TypedFieldMagnification(m_hWnd, IDC_MAGNIFICATION);
    double value = 0.0;
    if (calibrated != 0.0)
        value = g_stillCalibrating == 1 ? magnification : calibrated;
    else
        value = magnification;
    // A magnification of 0 or below would divide every length by nothing.
    if (!Usable(value))
        return FALSE;
    g_calibrationZoom = g_zoomScale = value;
    return TRUE;
}

void CWifiMicroscopeDlg::OnMagnificationChange() {
    WCHAR text[64] = {};
    GetDlgItemText(IDC_MAGNIFICATION, text, 64);
    if (!text[0])
        return;
    CString value;
    double stored = 0.0;
    if (ReadCalibration(g_paths.calibIniPath, text, stored))
        value = m_calibratedField.Show(stored);
    SetDlgItemText(IDC_CALIB_VALUE, value.GetString());
}

// ---- Closing ----

void CWifiMicroscopeDlg::OnClose() {
    // The sibling snapshot program, when it runs, closes with the window.
    ms::SendToUserWindow(u"SNAPSHOT", WM_SNAPSHOT_CLOSE, 0, 0);
    ReleaseResources();
    CDialog::OnClose();
}

void CWifiMicroscopeDlg::ReleaseResources() {
    if (m_released)
        return;
    m_released = true;
    if (m_hWnd) {
        ms::WithdrawWindow(m_hWnd);
        KillTimer(TIMER_STREAM_RESTART);
        KillTimer(TIMER_STREAM_RECONNECT);
        KillTimer(TIMER_FIRST_FRAME);
        KillTimer(TIMER_RECORD_TICK);
        KillTimer(TIMER_RECORD_COMPANION);
    }
    DestroyStillView();
    g_stillTool = STILL_NONE; // the tool chosen goes with the window
    StopLiveView();
    // A request in flight is called off, and those waiting are not sent: nobody is left to
    // follow their answers.
    m_cameraRequests.reset();
    m_cameraAsks.clear();
    if (m_hWnd)
        EndCameraRequests();
    // Snapshots still being written are finished and listed (or said) before the list goes.
    FinishSnapshots();
    m_snapshots.reset();
    ReleaseFileList();
    g_listSlotRects.clear();
    if (m_hWnd && m_menuBar.m_hMenu)
        ::SetMenu(m_hWnd, nullptr);
    m_menuBar.DestroyMenu();
    m_listMenuOwner.DestroyMenu();
    m_listMenu = nullptr;
    m_fileMenu = m_settingMenu = m_captureMenu = m_helpMenu = nullptr;
    if (m_menuBrush) {
        DeleteObject(m_menuBrush);
        m_menuBrush = nullptr;
    }
    if (g_mainWnd == m_hWnd)
        g_mainWnd = nullptr;
}
