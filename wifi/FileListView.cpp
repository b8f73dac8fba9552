// The file list: listing, geometry, drawing, selection and scrolling, then the file actions
// (delete, delete all, save as).
#include "wifi/FileListView.h"

#include "wifi/CaptureName.h"
#include "wifi/NoticeDlgs.h"
#include "wifi/WifiGlobals.h"
#include "wifi_measure/StillViewSpace.h"

#include "imaging/DibImage.h"
#include "kit/LangText.h"
#include "measure/PictureFiles.h"
#include "media/ThumbnailStripCore.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"
#include "platform/win/gdi/Gdi.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kBackground = RGB(0xDF, 0xDF, 0xDF);

bool Confirm(LPCWSTR key, LPCWSTR defaultText) {
    WCHAR text[256];
    GetLangText(key, text, 256, defaultText);
    CConfirmDlg dlg;
    dlg.m_message = text;
    return dlg.DoModal() == IDOK;
}

} // namespace

int ListSlotCount(int height) {
    const int n = std::max(height, 0) / 30;
    return n % 2 ? n - 1 : n;
}

std::vector<RECT> ListSlotRects(int width, int height, int count) {
    std::vector<RECT> rects;
    if (count < 2)
        return rects;
    const int rows = count / 2;
    const int slotWidth = (width - 20) / 2;
    // A share of the height less 50 pixels, but never so much that the rows with their 7-pixel
    // gaps run past the bottom: from 8 rows on that share would push the last row partly or
    // wholly out of sight, and the newest item, drawn there, could be neither seen nor clicked.
    // The last row ends 4 pixels above the bottom, as the first starts 4 below the top, so
    // that its selection frame shows too.
    const int slotHeight = std::min((height - 50) / rows, (height - 8 - 7 * (rows - 1)) / rows);
    for (int i = 0; i < count; ++i) {
        RECT r;
        r.left = 8 + (slotWidth + 7) * (i % 2);
        r.top = 4 + (slotHeight + 7) * (i / 2);
        r.right = r.left + slotWidth;
        r.bottom = r.top + slotHeight;
        rects.push_back(r);
    }
    return rects;
}

int ListScrollMax(int count, int slotCount) {
    return ScrollRangeMax(count / 2 + count % 2, slotCount / 2);
}

int ListLastRow(int count, int slotCount) {
    if (count <= slotCount)
        return 0;
    return (count - slotCount) / 2 + count % 2;
}

std::u16string RecordingOfCompanion(std::u16string_view companion) {
    if (!EndsWithNoCase(companion, u".mp4.png"))
        return {};
    return std::u16string(companion.substr(0, companion.size() - 4));
}

BEGIN_MESSAGE_MAP(CFileListView, CThumbnailListWnd)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CFileListView::CFileListView() : CThumbnailListWnd(g_listShowsPictures, SB_VERT, 2) {
    const int slotCount = SlotCount();
    // The first page of each list is its last rows, the newest item among them also when an
    // odd count leaves the last row half empty.
    for (const std::u16string& path : ScanFolderFiles(g_paths.pictureDir, {u".png", u".jpg"}, true))
        m_pictures.Append(path, kThumbListed);
    m_pictures.firstVisible = ListLastRow(m_pictures.Count(), slotCount);
    for (const std::u16string& path : ScanVideoItems(g_paths.videoDir))
        m_videos.Append(path, kThumbListed);
    m_videos.firstVisible = ListLastRow(m_videos.Count(), slotCount);
}

int CFileListView::SlotCount() const {
    return std::max(g_listSlotCount, 0);
}

void CFileListView::MeasureSlots(const RECT& client) {
    const int width = client.right - client.left, height = client.bottom - client.top;
    g_listSlotRects = ListSlotRects(width, height, SlotCount());
    m_slotWidth = (width - 20) / 2;
    m_slotHeight = g_listSlotRects.empty() ? 0 : g_listSlotRects[0].bottom - g_listSlotRects[0].top;
}

HBITMAP CFileListView::NewSurface(HDC paintDC, SIZE& extent) {
    extent = {m_client.right, m_client.bottom};
    return CreateCompatibleBitmap(paintDC, std::max<int>(m_client.right, 1),
                                  std::max<int>(m_client.bottom, 1));
}

HBITMAP CFileListView::NewBackdrop() {
    HDC screen = ::GetDC(m_hWnd);
    HBITMAP backdrop = CreateCompatibleBitmap(screen, std::max<int>(m_client.right, 1),
                                              std::max<int>(m_client.bottom, 1));
    ::ReleaseDC(m_hWnd, screen);
    return backdrop;
}

void CFileListView::FillBackdrop(HDC dc) {
    HBRUSH grey = CreateSolidBrush(kBackground);
    FillRect(dc, &m_client, grey);
    DeleteObject(grey);
}

std::u16string CFileListView::RecordingOf(std::u16string_view item) const {
    return RecordingOfCompanion(item);
}

const ThumbPicture* CFileListView::StandIn(std::u16string_view item) {
    if (!RecordingThere(item))
        return nullptr;
    WCHAR picture[MAX_PATH];
    ProgramFilePath(picture, u"video.png");
    const SIZE slot = SlotSize();
    if (const ThumbPicture* own = m_cache.Get(picture, slot.cx, slot.cy))
        return own;
    if (m_plain.bits.empty()) {
        // One dark pixel, stretched over the slot.
        BITMAPINFOHEADER& h = m_plain.info.bmiHeader;
        h.biSize = sizeof h;
        h.biWidth = 1;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        m_plain.bits = {0x40, 0x40, 0x40, 0};
    }
    return &m_plain;
}

std::vector<std::u16string> ScanVideoItems(std::u16string_view dir) {
    return ScanRecordingItems(dir, u".png", u".mp4", [](const std::u16string& recording) {
        return IsNonEmptyFile(recording.c_str());
    });
}

void CFileListView::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    Scroll(code, pos);
}

// ---- Items and selection

void CFileListView::Append(ThumbnailList& list, LPCWSTR path, ThumbPicture* thumbnail) {
    const int again = list.IndexOf(path);
    if (again >= 0)
        list.RemoveAt(again); // the same file written anew moves to the end
    if (!list.Append(path, kThumbListed))
        return; // a path too long to list whole
    m_cache.Forget(path);
    if (thumbnail) {
        const SIZE slot = SlotSize();
        m_cache.Put(path, slot.cx, slot.cy, std::move(*thumbnail));
    }
    // The newest item is the selected one, framed and taken by Save As, E-Mail, Open and
    // Delete alike, and it stands in the last visible row.
    const int count = list.Count();
    list.SelectOnly(count - 1);
    list.firstVisible = ListLastRow(count, SlotCount());
    // The scroll bar and the window show the current list only.
    if (&list == &CurrentList()) {
        UpdateScrollBar();
        DrawThumbnails();
    }
}

void CFileListView::AddSnapshot(LPCWSTR path, ThumbPicture* thumbnail) {
    if (path && *path)
        Append(m_pictures, path, thumbnail);
}

void CFileListView::AddVideo(LPCWSTR companionPath) {
    if (companionPath && *companionPath)
        Append(m_videos, companionPath);
}

// ---- File actions

void CFileListView::DeleteSelected() {
    // The item is taken before the question, so that one listed while it stands (a new
    // snapshot is the selected item) is not deleted in its place.
    WCHAR path[MAX_PATH];
    if (!GetSelectedPath(path) || SaidGone(path, false))
        return;
    if (!Confirm(u"SureDelete", u"Are you sure to delete?"))
        return;
    // It may have gone while the question stood.
    if (SaidGone(path, false))
        return;
    // Only the listed file and, for a recording, its own MP4: a companion picture that names
    // no recording takes nothing else with it.
    const bool gone = DeleteItemFile(path);
    CurrentList().ClearSelection();
    if (gone)
        RemoveItem(path);
    UpdateScrollBar();
    DrawThumbnails();
}

void CFileListView::DeleteAll() {
    const std::vector<std::u16string> listed = ListedPaths();
    const std::set<std::u16string> asked(listed.begin(), listed.end());
    if (!Confirm(u"SureDeleteAll", u"Are you sure to delete all?"))
        return;
    if (!FindItem(kThumbSelected))
        return;
    // The items of the list on screen listed when the operator asked, whatever the selected
    // item's name says, and nothing else of their folder.
    DeleteListed([&](const ThumbnailItem& item) { return asked.count(item.path) != 0; });
    ThumbnailList& list = CurrentList();
    list.firstVisible = 0;
    UpdateScrollBar();
    DrawThumbnails();
}

BOOL CFileListView::SaveItemAs(LPCWSTR item, LPCWSTR target) {
    if (!item || !*item || !target || !*target)
        return FALSE;
    const std::u16string source = item;
    // Gone while the file dialog stood: nothing to copy or convert.
    if (SaidGone(source.c_str(), !g_listShowsPictures))
        return FALSE;
    // Every failure that writes nothing at the target is said here, once, with the file and
    // why, as the frozen frame's Save says it.
    const std::u16string saveFailed = u"Save failed";
    if (!g_listShowsPictures) {
        const std::u16string recording = RecordingOfCompanion(source);
        if (recording.empty()) { // a picture in the video folder that is no recording's
            SayFailed(saveFailed, source, u"");
            return FALSE;
        }
        return CopyOrSay(saveFailed, recording, target);
    }
    // A picture is written as PNG or JPEG only: a name that asks for another format gets
    // nothing rather than PNG bytes under a name that says otherwise.
    const DWORD type = StillPictureType(target);
    if (!type) {
        AfxMessageBox(PictureSaveFailure(saveFailed, target, StillPictureEndings()).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The same format: the file as it is.
    const DWORD from = StillPictureType(source.c_str());
    if (type == from)
        return CopyOrSay(saveFailed, source, target);
    CDibImage image(source.c_str(), from);
    if (!image.IsValid()) {
        SayUnreadable(u"imageSave Create fail", source);
        return FALSE;
    }
    if (!image.SaveToFile(target, type)) {
        SayFailed(u"Conpress fail", target, ms::LastErrorReason());
        return FALSE;
    }
    return TRUE;
}
