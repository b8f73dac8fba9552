// The thumbnail list window: surface and geometry, scrolling, drawing, selection and the
// removal of items.
#include "media/ThumbnailListWnd.h"

#include "kit/FailureTexts.h"
#include "kit/LangText.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Handle.h"
#include "platform/win/gdi/Gdi.h"

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr COLORREF kFrameColor = RGB(0x0C, 0xBF, 0x00);

// Whether `file` opens for reading; when not, the last error says why.
bool Readable(const std::u16string& file) {
    HANDLE h =
        CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CThumbnailListWnd, CListView)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CThumbnailListWnd::CThumbnailListWnd(const int& showsPictures, int bar, int itemsPerStep)
    : m_showsPictures(&showsPictures), m_bar(bar), m_itemsPerStep(itemsPerStep) {
    m_framePen = CreatePen(PS_DOT, 2, kFrameColor);
    LOGBRUSH hollow{BS_NULL, 0, 0};
    m_hollowBrush = CreateBrushIndirect(&hollow);
}

CThumbnailListWnd::~CThumbnailListWnd() {
    FreeGdi();
    if (m_framePen)
        DeleteObject(m_framePen);
    if (m_hollowBrush)
        DeleteObject(m_hollowBrush);
}

int CThumbnailListWnd::OnCreate(LPCREATESTRUCT cs) {
    return CListView::OnCreate(cs) == -1 ? -1 : 0;
}

BOOL CThumbnailListWnd::PreTranslateMessage(MSG* msg) {
    // The wheel never scrolls the list.
    if (msg->message == WM_MOUSEWHEEL)
        return TRUE;
    if (msg->message == WM_CLOSE || msg->message == WM_DESTROY || msg->message == WM_NCDESTROY)
        FreeGdi();
    return CListView::PreTranslateMessage(msg);
}

void CThumbnailListWnd::FreeGdi() {
    if (m_surfaceDC) {
        SelectObject(m_surfaceDC, m_surfaceOldBitmap);
        DeleteDC(m_surfaceDC);
    }
    if (m_surface)
        DeleteObject(m_surface);
    if (m_scratchDC)
        DeleteDC(m_scratchDC);
    m_surfaceDC = m_scratchDC = nullptr;
    m_surface = nullptr;
    m_surfaceOldBitmap = nullptr;
    m_haveGeometry = false;
}

void CThumbnailListWnd::FillBackdrop(HDC) {}

const ThumbPicture* CThumbnailListWnd::StandIn(std::u16string_view) {
    return nullptr;
}

bool CThumbnailListWnd::RecordingThere(std::u16string_view item) const {
    if (*m_showsPictures)
        return false;
    const std::u16string recording = RecordingOf(item);
    struct stat st {};
    return !recording.empty() && ::stat(ms::NativePath(recording).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode) && st.st_size > 0;
}

void CThumbnailListWnd::EnsureGeometry() {
    if (m_haveGeometry || !m_hWnd)
        return;
    GetClientRect(&m_client);
    MeasureSlots(m_client);
    m_haveGeometry = true;
}

void CThumbnailListWnd::OnPaint() {
    CPaintDC dc(this);
    if (!m_surfaceDC) {
        m_haveGeometry = false;
        EnsureGeometry();
        m_surfaceDC = CreateCompatibleDC(dc.m_hDC);
        m_scratchDC = CreateCompatibleDC(dc.m_hDC);
        m_extent = SIZE{};
        m_surface = NewSurface(dc.m_hDC, m_extent);
        m_surfaceOldBitmap = SelectObject(m_surfaceDC, m_surface);
        FillBackdrop(m_surfaceDC);
        DrawThumbnails();
    }
    const RECT& r = dc.m_ps.rcPaint;
    BitBlt(dc.m_hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, m_surfaceDC, r.left, r.top,
           SRCCOPY);
}

// ---- Scrolling

int CThumbnailListWnd::LastFullPage(int count, int slotCount) const {
    const int steps = (count + m_itemsPerStep - 1) / m_itemsPerStep;
    return std::max(steps - slotCount / m_itemsPerStep, 0);
}

void CThumbnailListWnd::KeepPageFull(ThumbnailList& list) const {
    list.firstVisible = std::min(list.firstVisible, LastFullPage(list.Count(), SlotCount()));
}

void CThumbnailListWnd::PageChanged(int oldSlotCount) {
    for (ThumbnailList* list : {&m_pictures, &m_videos}) {
        const int count = list->Count();
        const int last = LastFullPage(count, SlotCount());
        // A view at the end stays at the end, so the newest item is still the one in the last
        // slot; a view in the middle stays where it was unless that would leave empty rows.
        if (list->firstVisible >= LastFullPage(count, oldSlotCount))
            list->firstVisible = last;
        else
            list->firstVisible = std::min(list->firstVisible, last);
    }
    UpdateScrollBar();
}

void CThumbnailListWnd::Scroll(UINT code, UINT pos) {
    ThumbnailList& list = CurrentList();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(m_bar, &si);
    const int thumb = code == SB_THUMBTRACK ? si.nTrackPos : static_cast<int>(pos);
    const int step = ScrollTarget(static_cast<int>(code), list.firstVisible, thumb, si.nMax,
                                  SlotCount() / m_itemsPerStep);
    if (step < 0)
        return;
    SetScrollPos(m_bar, step, TRUE);
    list.firstVisible = step;
    DrawThumbnails();
}

void CThumbnailListWnd::UpdateScrollBar() {
    ThumbnailList& list = CurrentList();
    const int count = list.Count();
    const int page = SlotCount() / m_itemsPerStep;
    const int steps = (count + m_itemsPerStep - 1) / m_itemsPerStep;
    if (steps <= page && list.firstVisible > 0)
        list.firstVisible = 0;
    if (!m_hWnd)
        return;
    const int max = ScrollRangeMax(steps, page);
    SCROLLINFO si{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  max,
                  static_cast<UINT>(page),
                  list.firstVisible,
                  0};
    SetScrollInfo(m_bar, &si, TRUE);
    ShowScrollBar(m_bar, TRUE);
    EnableScrollBar(m_bar, max < page ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
}

// ---- Drawing

void CThumbnailListWnd::LayOut() {
    ThumbnailList& list = CurrentList();
    EnsureGeometry();
    const int slotCount = std::min<int>(SlotCount(), static_cast<int>(SlotRects().size()));
    const SIZE slot = SlotSize();
    for (;;) {
        m_drawn.clear();
        const int first = std::max(list.firstVisible, 0) * m_itemsPerStep;
        const int end = std::min(list.Count(), first + slotCount);
        int vanished = -1;
        for (int i = first; i < end; ++i) {
            ThumbStatus status = ThumbStatus::NotDrawable;
            const WCHAR* path = list.items[static_cast<size_t>(i)]->path;
            m_cache.Get(path, slot.cx, slot.cy, &status);
            if (status != ThumbStatus::Drawable && StandIn(path))
                status = ThumbStatus::Drawable;
            if (status == ThumbStatus::Missing) {
                vanished = i;
                break;
            }
            if (status == ThumbStatus::Drawable)
                m_drawn.push_back(i);
        }
        if (vanished < 0)
            return;
        // Gone from disk: dropped, and the slots are filled again from the shorter list.
        list.ClearSelection();
        list.RemoveAt(vanished);
        KeepPageFull(list);
        UpdateScrollBar();
    }
}

void CThumbnailListWnd::Compose() {
    if (!m_surfaceDC) {
        // Not painted yet: the first paint composes.
        if (m_hWnd)
            Invalidate(TRUE);
        return;
    }
    const ThumbnailList& list = CurrentList();
    const SIZE size = SlotSize();
    HBITMAP backdrop = NewBackdrop();
    HGDIOBJ old = SelectObject(m_scratchDC, backdrop);
    FillBackdrop(m_scratchDC);
    SetStretchBltMode(m_scratchDC, COLORONCOLOR);
    const size_t slots = std::min(m_drawn.size(), SlotRects().size());
    m_shown.clear();
    m_shownList = &list;
    for (size_t slot = 0; slot < slots; ++slot) {
        const ThumbnailItem& item = *list.items[static_cast<size_t>(m_drawn[slot])];
        const RECT& r = SlotRects()[slot];
        m_shown.push_back({r, item.path});
        const ThumbPicture* picture = m_cache.Get(item.path, size.cx, size.cy);
        if (!picture)
            picture = StandIn(item.path);
        if (!picture)
            continue;
        StretchDIBits(m_scratchDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0,
                      picture->Width(), picture->Height(), picture->bits.data(), &picture->info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    BitBlt(m_surfaceDC, 0, 0, m_extent.cx, m_extent.cy, m_scratchDC, 0, 0, SRCCOPY);
    SelectObject(m_scratchDC, old);
    if (backdrop)
        DeleteObject(backdrop);

    for (size_t slot = 0; slot < slots; ++slot)
        if (list.IsSelected(m_drawn[slot]))
            DrawSelectionFrame(static_cast<int>(slot));
    Invalidate(TRUE);
}

void CThumbnailListWnd::DrawThumbnails() {
    LayOut();
    Compose();
}

void CThumbnailListWnd::DrawSelectionFrame(int slot) {
    const std::span<const RECT> rects = SlotRects();
    if (!m_surfaceDC || slot < 0 || slot >= static_cast<int>(rects.size()))
        return;
    const RECT& r = rects[static_cast<size_t>(slot)];
    HGDIOBJ oldPen = SelectObject(m_surfaceDC, m_framePen);
    HGDIOBJ oldBrush = SelectObject(m_surfaceDC, m_hollowBrush);
    const int oldRop = SetROP2(m_surfaceDC, R2_XORPEN);
    // Two pixels outside the slot on every side, the right and bottom edges inclusive.
    Rectangle(m_surfaceDC, r.left - 2, r.top - 2, r.right + 3, r.bottom + 3);
    SetROP2(m_surfaceDC, oldRop);
    SelectObject(m_surfaceDC, oldBrush);
    SelectObject(m_surfaceDC, oldPen);
}

// ---- Items and selection

int CThumbnailListWnd::SelectAt(UINT screenX, UINT screenY, std::u16string* gone) {
    ThumbnailList& list = CurrentList();
    list.ClearSelection();
    if (gone)
        gone->clear();
    POINT p{static_cast<LONG>(screenX), static_cast<LONG>(screenY)};
    if (m_hWnd)
        ScreenToClient(&p);
    // The item is the one drawn under the pointer. A layout made now would drop the files that
    // went since that drawing and move the items after them into other slots, so the slot
    // would hold another item than the one the operator saw there.
    std::u16string path;
    if (m_shownList == &list)
        for (const ShownSlot& slot : m_shown) {
            const RECT& r = slot.rect;
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                path = slot.path;
                break;
            }
        }
    bool removed = false;
    if (const int index = path.empty() ? -1 : list.IndexOf(path); index >= 0 && ItemGone(path)) {
        list.RemoveAt(index);
        m_cache.Forget(path);
        KeepPageFull(list);
        removed = true;
    }
    // Only now the list is laid out again: the other items whose file went leave it too.
    LayOut();
    const int hit = path.empty() || removed ? -1 : list.IndexOf(path);
    list.SelectOnly(hit);
    if (removed)
        UpdateScrollBar();
    if (gone && (removed || (hit < 0 && !path.empty() && ItemGone(path))))
        *gone = path;
    // Drawn also on a miss: the frame of the cleared selection goes.
    Compose();
    return hit >= 0 ? 1 : 0;
}

bool CThumbnailListWnd::SaidGone(LPCWSTR item, bool recording) {
    if (!item || !*item)
        return false;
    std::u16string file;
    if (ItemGone(item)) {
        // The item itself went: it leaves the list before the box, which then stands over the
        // list without it.
        file = item;
        RemoveMissingFile(item);
    } else if (recording) {
        file = RecordingOf(item);
        if (file.empty() || !FileGone(file))
            return false;
    } else {
        return false;
    }
    const std::u16string text =
        ms::ui::FailureText(file, {LangString(u"OpenNotFound", u"It does not exist.")});
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool CThumbnailListWnd::ChosenAgain(LPCWSTR path) {
    if (SaidGone(path, false))
        return false;
    ThumbnailList& list = CurrentList();
    const int index = path && *path ? list.IndexOf(path) : -1;
    if (index < 0)
        return false;
    list.SelectOnly(index);
    Compose();
    return true;
}

DWORD CThumbnailListWnd::GetSelectedPath(WCHAR out[MAX_PATH]) const {
    const ThumbnailItem* item = FindItem(kThumbSelected);
    if (!item)
        return 0;
    std::copy_n(item->path, MAX_PATH, out);
    out[MAX_PATH - 1] = 0;
    return item->flags;
}

ThumbnailItem* CThumbnailListWnd::FindItem(DWORD mask) const {
    return CurrentList().Find(mask);
}

void CThumbnailListWnd::ClearSelection(int pictures) {
    (pictures ? m_pictures : m_videos).ClearSelection();
}

void CThumbnailListWnd::RemoveItem(LPCWSTR path) {
    ThumbnailList& list = CurrentList();
    const int index = list.IndexOf(path);
    if (index >= 0)
        list.RemoveAt(index);
    KeepPageFull(list);
    m_cache.Forget(path);
}

bool CThumbnailListWnd::ItemGone(std::u16string_view path) {
    return FileGone(path) && !StandIn(path);
}

BOOL CThumbnailListWnd::RemoveMissingFile(LPCWSTR path) {
    if (!ItemGone(path))
        return FALSE;
    CurrentList().ClearSelection();
    RemoveItem(path);
    UpdateScrollBar();
    DrawThumbnails();
    return TRUE;
}

void CThumbnailListWnd::ClearList(int pictures) {
    (pictures ? m_pictures : m_videos).Clear();
}

bool CThumbnailListWnd::DeleteItemFile(LPCWSTR path) {
    // A video item's picture and recording go together or not at all: what can refuse (a
    // folder that keeps its entries, a folder under one of their names) is asked of both
    // before either goes, and the item's own file goes first, so that a recording that still
    // refuses stays behind unlisted, said, rather than an item without its recording.
    const std::u16string item = path;
    const std::u16string recording = *m_showsPictures ? std::u16string() : RecordingOf(item);
    for (const std::u16string& file : {item, recording})
        if (!file.empty() && !DeletionAllowed(file)) {
            SayNotDeleted(file, ms::LastErrorReason());
            return false;
        }
    const auto remove = [this](const std::u16string& file) {
        if (DeleteFile(file.c_str()))
            return true;
        const std::u16string reason = ms::LastErrorReason();
        if (FileGone(file))
            return true; // gone before: nothing left to delete
        SayNotDeleted(file, reason);
        return false;
    };
    return remove(item) && (recording.empty() || remove(recording));
}

void CThumbnailListWnd::SayNotDeleted(const std::u16string& file, const std::u16string& reason) {
    const std::u16string text = ms::ui::FailureText(
        LangString(u"DeleteFail", u"The file could not be deleted."), {file, reason});
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool CThumbnailListWnd::CopyOrSay(const std::u16string& first, const std::u16string& from,
                                  const std::u16string& to) {
    if (CopyFile(from.c_str(), to.c_str(), FALSE))
        return true;
    const std::u16string reason = ms::LastErrorReason();
    SayFailed(first, Readable(from) ? to : from, reason);
    return false;
}

void CThumbnailListWnd::SayUnreadable(const std::u16string& first, const std::u16string& file) {
    ::SetLastError(ERROR_SUCCESS);
    const std::u16string reason =
        Readable(file) ? LangString(u"NotAPicture", u"It is not a picture that can be read.")
                       : ms::LastErrorReason();
    SayFailed(first, file, reason);
}

void CThumbnailListWnd::SayFailed(const std::u16string& first, const std::u16string& file,
                                  const std::u16string& reason) {
    AfxMessageBox(ms::ui::FailureText(first, {file, reason}).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CThumbnailListWnd::DeleteListed(const std::function<bool(const ThumbnailItem&)>& wanted) {
    ThumbnailList& list = CurrentList();
    list.ClearSelection();
    std::vector<std::unique_ptr<ThumbnailItem>> kept;
    bool refused = false;
    for (auto& item : list.items) {
        // A file that could not be deleted is said once and ends the deletion: the items after
        // it stay as they are, listed.
        if (refused || !wanted(*item))
            kept.push_back(std::move(item));
        else if (DeleteItemFile(item->path))
            m_cache.Forget(item->path);
        else {
            refused = true;
            kept.push_back(std::move(item)); // still there, still listed
        }
    }
    list.items = std::move(kept);
    KeepPageFull(list);
}

std::vector<std::u16string> CThumbnailListWnd::ListedPaths() const {
    std::vector<std::u16string> paths;
    for (const auto& item : CurrentList().items)
        paths.emplace_back(item->path);
    return paths;
}
