// The main window's commands on the file list's selected item (open, e-mail), the hand-over of
// a recording to the video player, the About box and the links to things outside the program:
// the "Favorite" folder and the support page on the desktop (a failure said with its reason), and
// the sibling snapshot program.
#include "wifi/CaptureName.h"
#include "wifi/FileListView.h"
#include "wifi/MailDlg.h"
#include "wifi/VideoPlayerDlg.h"
#include "wifi/WifiAboutDlg.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiLanguage.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiSettings.h"

#include "wifi_measure/WifiPhotoMeasureDlg.h"

#include "res/WavenorResource.h"

#include "kit/LangText.h"

#include "platform/services/Shell.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"

#include <string>

namespace {

constexpr LPCWSTR kSupportPageAddress = u"https://www.dorvex.com/support/wavenor";

void SelectFileText(WCHAR* text) {
    GetLangText(u"SelectFile", text, 128, u"Please select an image or video");
}

} // namespace

// The selected picture in the Photo Measure dialog, with the main window's magnification; a
// calibration made there comes back as WM_APP_STORE_CALIBRATION.
LRESULT CWifiMicroscopeDlg::OnShowPicture(WPARAM, LPARAM) {
    // A picture removed behind the program's back is said so instead of opening an empty
    // window.
    if (g_fileListView && g_fileListView->SaidGone(m_selectedPath, false))
        return 0;
    HANDLE picture = CreateFile(m_selectedPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (picture == INVALID_HANDLE_VALUE) {
        AfxMessageBox(u"the picture not open,please check the file exist!", MB_OK);
        return 0;
    }
    CloseHandle(picture);
    CWifiPhotoMeasureDlg dialog(this);
    dialog.m_picturePath = m_selectedPath;
    CString magnification;
    GetDlgItemText(IDC_MAGNIFICATION, magnification);
    dialog.m_magnificationText = magnification;
    dialog.m_calibIniPath = g_paths.calibIniPath;
    dialog.m_printFolder = g_paths.dataDir;
    dialog.m_settings = {LoadWifiSettings, SaveWifiSettings};
    dialog.m_calibrationZoom = &g_calibrationZoom;
    dialog.SetMainWindow(m_hWnd);
    dialog.DoModal();
    return 0;
}

LRESULT CWifiMicroscopeDlg::OnShowVideo(WPARAM, LPARAM) {
    // The item is the recording's companion picture; a recording that is gone, unreadable or
    // empty is said so instead of opening a player with nothing to play.
    if (const std::u16string trouble = VideoOpenTrouble(VideoOfItem(m_selectedPath));
        !trouble.empty()) {
        MessageBox(trouble.c_str(), u"Wavenor", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    CVideoPlayerDlg player;
    player.m_itemPath = m_selectedPath;
    player.DoModal();
    return 0;
}

void CWifiMicroscopeDlg::OnEmail() {
    CMailDlg mail;
    const int type = SelectedListItem(mail.m_itemPath);
    if (!type) {
        WCHAR text[128];
        SelectFileText(text);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Mailed as what it opens as: the list it stands in decides.
    mail.m_videoItem = type == kVideoItem;
    if (g_fileListView && g_fileListView->SaidGone(mail.m_itemPath, mail.m_videoItem))
        return;
    mail.DoModal();
}

void CWifiMicroscopeDlg::OnAbout() {
    CWifiAboutDlg about;
    about.DoModal();
}

void CWifiMicroscopeDlg::OnFavorite() {
    // The desktop's file manager on the folder.
    m_desktop.Open(m_hWnd, u"explore", g_favoriteDir);
}

void CWifiMicroscopeDlg::OnHelpPage() {
    m_desktop.Open(m_hWnd, u"open", kSupportPageAddress);
}

LRESULT CWifiMicroscopeDlg::OnOpenFailed(WPARAM status, LPARAM open) {
    m_desktop.OpenFailed(status, open);
    return 0;
}

void CWifiMicroscopeDlg::OnStartSnapshotProgram() {
    ShellExecute(m_hWnd, u"open", g_snapshotExePath, u"", u"", SW_SHOW);
}

LRESULT CWifiMicroscopeDlg::OnSnapshotProgramRequest(WPARAM, LPARAM) {
    TakeSnapshot(); // takes nothing while no stream plays
    return 1;
}
