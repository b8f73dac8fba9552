// The main window's layout: the 835 x 610 window centred on the screen, its controls in
// client pixels, the re-layout after maximise and restore, painting, colours and the two
// tabs of the file list.
#include "wifi/FileListView.h"
#include "wifi/WifiButtons.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"

#include "imaging/DibImage.h"
#include "kit/LangText.h"
#include "measure/Units.h"

#include "platform/win/core/Format.h"
#include "platform/win/gdi/Gdi.h"
#include "res/WavenorResource.h"

#include <algorithm>

namespace {

constexpr int kWindowWidth = 835;
constexpr int kWindowHeight = 610;
// The file list's place: its left, top and width.
constexpr int kListLeft = 5, kListTop = 75, kListWidth = 170;
// What is left under the list at least, so that its bottom border shows.
constexpr int kListBottomGap = 2;

void Place(HWND dialog, int id, int x, int y, int cx, int cy) {
    if (HWND h = ::GetDlgItem(dialog, id))
        ::SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height `text` takes in the static `id` when it wraps at `width`, in the static's font.
int WrappedTextHeight(HWND dialog, int id, LPCWSTR text, int width) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control)
        return 0;
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width, 0};
    const int height = ::DrawText(dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return height;
}

} // namespace

void CWifiMicroscopeDlg::LayoutControls() {
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2, kWindowWidth, kWindowHeight,
                   SWP_NOREDRAW);
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;

    Place(m_hWnd, IDC_SEPARATOR, 0, 33, w, 2);
    Place(m_hWnd, IDC_CALIB_VALUE, 703, 6, 34, 25);
    Place(m_hWnd, IDC_MAGNIFICATION, 739, 6, 34, 25);
    Place(m_hWnd, IDC_VIDEO, 180, 40, 640, 480);
    Place(m_hWnd, IDC_STILL_PLACEHOLDER, 180, 40, 640, 480);
    Place(m_hWnd, IDC_RECORD_COUNTER, w - 90, h - 27, 120, 25);
    Place(m_hWnd, IDC_VIDEO_SIZE, 183, h - 27, 120, 25);
    PlaceList(ListShare::First);
    CreateFileList();

    AttachButtons();
    // The tab of what the list shows is down.
    if (g_listShowsPictures)
        ToggleButton(IDC_PICTURE_TAB)->SetPressed();
    else
        ToggleButton(IDC_VIDEO_TAB)->SetPressed();
    if (CWnd* placeholder = GetDlgItem(IDC_STILL_PLACEHOLDER))
        placeholder->ShowWindow(SW_HIDE);
    if (CWnd* counter = GetDlgItem(IDC_RECORD_COUNTER))
        counter->ShowWindow(SW_HIDE);
    UpdateStatusTexts(); // places the tips line by its text
}

// The file list at (5, 75), 170 wide, and its slots: one per 30 pixels, an even number. Its
// share of the client height would reach past the bottom of a small window, leaving the last
// counted rows out of sight; there it ends just above the bottom.
int CWifiMicroscopeDlg::ListHeight(ListShare share) const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int h = client.bottom;
    int height = 0;
    switch (share) {
    case ListShare::First:
        height = h * 83 / 100;
        break;
    case ListShare::Maximised:
        height = static_cast<int>(0.885 * h);
        break;
    case ListShare::Restored:
        height = static_cast<int>(0.855 * h);
        break;
    }
    return std::max(std::min(height, h - kListTop - kListBottomGap), 0);
}

void CWifiMicroscopeDlg::PlaceList(ListShare share) {
    m_listShare = share;
    Place(m_hWnd, IDC_FILE_LIST, kListLeft, kListTop, kListWidth, ListHeight(share));
    HWND list = ::GetDlgItem(m_hWnd, IDC_FILE_LIST);
    if (list)
        ::GetClientRect(list, &g_listClientRect);
    const int oldSlotCount = g_listSlotCount;
    g_listSlotCount = ListSlotCount(g_listClientRect.bottom - g_listClientRect.top);
    g_listSlotRects.assign(static_cast<size_t>(g_listSlotCount), RECT{});
    FileListResized(oldSlotCount);
}

void CWifiMicroscopeDlg::AttachButtons() {
    for (const WifiButtonRow& row : kWifiButtons) {
        CWnd* button = nullptr;
        if (row.toggle) {
            CToggleBitmapButton* b = ToggleButton(row.id);
            if (!b->m_hWnd)
                b->Attach(static_cast<UINT>(row.id), this, row.normalBitmap, row.pressedBitmap, 0);
            button = b;
        } else {
            CBitmapButton* b = BitmapButton(row.id);
            if (!b->m_hWnd && b->SubclassDlgItem(static_cast<UINT>(row.id), this)) {
                b->LoadBitmaps(row.normalBitmap, row.pressedBitmap);
                b->SizeToContent();
            }
            button = b;
        }
        if (button->m_hWnd)
            ::SetWindowPos(button->m_hWnd, nullptr, row.x, row.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CWifiMicroscopeDlg::OnSysCommand(UINT id, LPARAM lp) {
    switch (id & 0xFFF0) {
    case ID_ABOUT_SYSMENU:
        OnAbout();
        return;
    case SC_MINIMIZE:
        m_sizeFrom = 2, m_sizeTo = 2;
        break;
    case SC_MAXIMIZE:
        m_sizeFrom = 1, m_sizeTo = 2;
        break;
    case SC_RESTORE:
        m_sizeFrom = 2, m_sizeTo = 1;
        break;
    default:
        break;
    }
    CDialog::OnSysCommand(id, lp);
}

void CWifiMicroscopeDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
    // The list whole, with its first row inside its border.
    const int border = 2 * GetSystemMetrics(SM_CYBORDER);
    RECT least{0, 0, kListLeft + kListWidth + kListLeft,
               kListTop + kListLeastHeight + border + kListBottomGap};
    ::AdjustWindowRectEx(&least, GetStyle(), ::GetMenu(m_hWnd) != nullptr, GetExStyle());
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, least.right - least.left);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, least.bottom - least.top);
}

void CWifiMicroscopeDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (type == SIZE_MAXIMIZED && m_sizeFrom == 1 && m_sizeTo == 2) {
        RelayOut(true);
        return;
    }
    if (type == SIZE_RESTORED && m_sizeFrom == 2 && m_sizeTo == 1) {
        RelayOut(false);
        return;
    }
    // Sized by the window manager: the list keeps its share of the new height, within it.
    if (type != SIZE_MINIMIZED && g_fileListView) {
        RECT list{};
        ::GetWindowRect(g_fileListView->m_hWnd, &list);
        if (list.bottom - list.top != ListHeight(m_listShare))
            PlaceList(m_listShare);
    }
    UpdateStatusTexts();
}

// After a maximise the video area grows with the window and the frozen frame shows in actual
// size; after a restore it is fitted again.
void CWifiMicroscopeDlg::RelayOut(bool maximized) {
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    Place(m_hWnd, IDC_SEPARATOR, 0, 33, w, 2);
    Place(m_hWnd, IDC_VIDEO, 180, 40, w - 188, h - 75);
    Place(m_hWnd, IDC_STILL_PLACEHOLDER, 180, 40, w - 188, h - 75);
    g_stillViewMode = maximized ? 2 : 1;
    // The frozen frame is shown anew in the new area and mode, from its file: measurements and
    // effects made on it are gone.
    if (g_previewState == 3 && StillView()) {
        DestroyStillView();
        CreateStillView();
    }
    PlaceList(maximized ? ListShare::Maximised : ListShare::Restored);
    UpdateStatusTexts();
    Invalidate(TRUE);
}

void CWifiMicroscopeDlg::UpdateStatusTexts() {
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    if (g_captureWidth != 0 && g_captureHeight != 0) {
        WCHAR size[64];
        swprintf(size, 64, u"%d%s%d", g_captureWidth, u"X", g_captureHeight);
        SetDlgItemText(IDC_VIDEO_SIZE, size);
    }
    Place(m_hWnd, IDC_VIDEO_SIZE, 183, h - 27, 120, 25);
    Place(m_hWnd, IDC_RECORD_COUNTER, w - 90, h - 27, 120, 25);
    WCHAR tips[256];
    GetLangText(u"Tips", tips, 256,
                u"Tips: Click [Preview] again when slow live video or black screen.");
    SetDlgItemText(IDC_TIPS, tips);
    // A tips text that wraps (Japanese beside the fitted video) takes the whole room below the
    // video, so that its last line shows too: the label's fallback fonts for other scripts can
    // make its lines taller than the text's own font says.
    RECT tipsRect{320, h - 27, w - 110, h - 2};
    if (WrappedTextHeight(m_hWnd, IDC_TIPS, tips, w - 430) > tipsRect.bottom - tipsRect.top) {
        RECT video{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_VIDEO), &video);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&video) + 1);
        tipsRect.top = std::min<LONG>(tipsRect.top, video.bottom + 1);
    }
    Place(m_hWnd, IDC_TIPS, tipsRect.left, tipsRect.top, tipsRect.right - tipsRect.left,
          tipsRect.bottom - tipsRect.top);
}

void CWifiMicroscopeDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        RECT rc;
        GetClientRect(&rc);
        const int x = (rc.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rc.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc.m_hDC, x, y, m_hIcon);
        return;
    }
    CDialog::OnPaint();
}

BOOL CWifiMicroscopeDlg::OnEraseBkgnd(CDC* dc) {
    RECT rc;
    GetClientRect(&rc);
    ::FillRect(dc->m_hDC, &rc, m_dialogBrush);
    return TRUE;
}

HCURSOR CWifiMicroscopeDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

HBRUSH CWifiMicroscopeDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (id == IDC_VIDEO) {
        dc->SetTextColor(RGB(255, 0, 0));
        dc->SetBkMode(TRANSPARENT);
        return m_videoBrush;
    }
    // The program's grey (0xCFCFCF, black text) behind every label, as behind the window.
    if (ctlColor == CTLCOLOR_STATIC || ctlColor == CTLCOLOR_DLG) {
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(0xCFCFCF);
        return m_dialogBrush;
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CWifiMicroscopeDlg::OnPictureTab() {
    CToggleBitmapButton* pictures = ToggleButton(IDC_PICTURE_TAB);
    CToggleBitmapButton* videos = ToggleButton(IDC_VIDEO_TAB);
    if (pictures->IsPressed())
        return;
    pictures->SetPressed();
    videos->ClearPressed();
    SetListMode(1);
    if (g_fileListView)
        g_fileListView->UpdateScrollBar();
}

void CWifiMicroscopeDlg::OnVideoTab() {
    CToggleBitmapButton* pictures = ToggleButton(IDC_PICTURE_TAB);
    CToggleBitmapButton* videos = ToggleButton(IDC_VIDEO_TAB);
    if (videos->IsPressed())
        return;
    videos->SetPressed();
    pictures->ClearPressed();
    SetListMode(0);
    if (g_fileListView)
        g_fileListView->UpdateScrollBar();
}

void CWifiMicroscopeDlg::SetListMode(int mode) {
    if (g_listShowsPictures == mode)
        return;
    g_listShowsPictures = mode;
    if (g_fileListView)
        g_fileListView->DrawThumbnails();
    RefreshToolTips();
}
