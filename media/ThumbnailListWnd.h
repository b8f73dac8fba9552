// CThumbnailListWnd: the window side that both programs' thumbnail lists share (Tessary's strip
// under the live picture, Wavenor's file list beside it). It is a list control subclassed to
// paint everything itself over an off-screen surface: it never inserts list-view items.
//
// It holds the two lists (pictures and videos; the program's "shows pictures" flag names the
// current one) and the thumbnail cache, lays the visible items into the slots, draws them with
// the dotted frame around each selected one, scrolls by its own scroll bar, selects by a click
// and drops items whose file has gone. A click takes the item the operator saw under the
// pointer, resolved against the last drawing; the list is laid out again only after that, since
// dropping a file that went moves the items after it into other slots. The wheel never scrolls
// it. What differs between the programs is left to the derived window: the slot layout, the
// surface and what each drawing starts from, the recording behind a video item, the scroll
// handler's message map entry. UI thread only.
#pragma once

#include "media/ThumbnailStripCore.h"

#include "platform/mfc/AfxCmn.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CThumbnailListWnd : public CListView {
public:
    ~CThumbnailListWnd() override;

    // Lays the visible items of the current list into the slots, composes them into the
    // surface and invalidates the window.
    void DrawThumbnails();
    // Sets the scroll bar from the current list: a position per step of items, a page of
    // SlotCount() items, the range 0..page-1 while the list fits in a page, position the first
    // visible step. A list that fits is scrolled back to its start.
    void UpdateScrollBar();

    // Selects the item that the last drawing put under the screen point, then drops the items
    // whose file has gone and draws again. 1 when the item is selected; 0 on a miss, and also
    // when the item has gone (ItemGone): it leaves the list, and `gone` (when given) gets its
    // path, else is emptied. The selection of the current list is cleared first in any case.
    int SelectAt(UINT screenX, UINT screenY, std::u16string* gone = nullptr);
    // Whether a command on the item at `item` must stop because a file it needs has gone
    // (deleted or renamed behind the program's back): the item itself (ItemGone), and with
    // `recording` the recording a video item stands for. Then a box names the file and says it
    // does not exist, and an item whose own file went leaves the list, which is drawn again.
    bool SaidGone(LPCWSTR item, bool recording);
    // Whether a command the operator chose for the item at `path` of the current list may act on
    // it, also when another item was listed and selected meanwhile: it becomes the only selected
    // item again, framed where it is drawn. False when its own file went meanwhile, which is
    // said (SaidGone), or when it is no longer listed (the selection then untouched).
    bool ChosenAgain(LPCWSTR path);
    // Copies the path of the first selected item of the current list and returns its flags;
    // 0 (the buffer unchanged) when none is selected.
    DWORD GetSelectedPath(WCHAR out[MAX_PATH]) const;
    ThumbnailItem* FindItem(DWORD mask) const;
    // Clears every selected bit of that list (1 pictures, 0 videos).
    void ClearSelection(int pictures);
    // Removes the item of the current list with this path; indices are not adjusted, but a
    // view left with empty slots goes back to the last full page.
    void RemoveItem(LPCWSTR path);
    // When the item has gone (ItemGone): removes it, updates the scroll bar, draws and
    // returns TRUE.
    BOOL RemoveMissingFile(LPCWSTR path);
    void ClearList(int pictures);
    // Frees the drawing surfaces; the next paint lays the slots out anew.
    void FreeGdi();
    // The page changed from `oldSlotCount` slots to SlotCount() (the window was resized): each
    // list that showed its last item in the last slot shows it there again, any other keeps its
    // first visible step as far as the last full page allows; then the scroll bar.
    void PageChanged(int oldSlotCount);

    // For the main windows' tests and the benchmarks.
    const ThumbnailList& List(int pictures) const { return pictures ? m_pictures : m_videos; }
    ThumbnailList& CurrentList() { return *m_showsPictures ? m_pictures : m_videos; }
    const ThumbnailList& CurrentList() const { return *m_showsPictures ? m_pictures : m_videos; }
    // The item index drawn in each slot by the last layout, from the first slot on.
    const std::vector<int>& DrawnItems() const { return m_drawn; }
    const ThumbnailCache& Cache() const { return m_cache; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // `showsPictures` is the program's flag of the list on screen (nonzero: pictures), read at
    // every use; `bar` the scroll bar (SB_HORZ or SB_VERT) that moves by `itemsPerStep` items.
    CThumbnailListWnd(const int& showsPictures, int bar, int itemsPerStep);

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    // What the derived window's handler of its scroll bar calls.
    void Scroll(UINT code, UINT pos);
    DECLARE_MESSAGE_MAP()

    // The slots for the client area `client`, measured at the first drawing after a paint
    // created the surface.
    virtual void MeasureSlots(const RECT& client) = 0;
    // The slot rectangles, left to right and row by row; read anew at every use.
    virtual std::span<const RECT> SlotRects() const = 0;
    // How many items a page shows.
    virtual int SlotCount() const = 0;
    // The size a thumbnail must cover to fill a slot.
    virtual SIZE SlotSize() const = 0;
    // The bitmap under the surface, made at the first paint for the paint's DC; `extent` is
    // how much of it every drawing replaces.
    virtual HBITMAP NewSurface(HDC paintDC, SIZE& extent) = 0;
    // What each drawing starts from, deleted when it is done.
    virtual HBITMAP NewBackdrop() = 0;
    // Paints over the surface or the backdrop once it is selected into `dc`; nothing by
    // default.
    virtual void FillBackdrop(HDC dc);
    // The recording a video item stands for, deleted with it; empty when there is none.
    virtual std::u16string RecordingOf(std::u16string_view item) const = 0;
    // The picture drawn for an item of the current list whose own file is gone or cannot be
    // drawn but which stays listed all the same (a recording kept without its list picture);
    // it lives until the next use of the cache. Null by default: such an item leaves the list,
    // or leaves no gap when only its picture cannot be drawn.
    virtual const ThumbPicture* StandIn(std::u16string_view item);
    // Whether `item` is a video item of the current list whose recording is there, a file that
    // is not empty: what a stand-in may be drawn for.
    bool RecordingThere(std::u16string_view item) const;
    // Whether the item at `path` of the current list has gone: its own file has (FileGone) and
    // nothing stands in for it.
    bool ItemGone(std::u16string_view path);

    // Drops the vanished files of the visible range (not those with a stand-in) and decides
    // which items fill the slots.
    void LayOut();
    // Draws the items chosen by LayOut into the surface and frames each selected one; before
    // the first paint only invalidates.
    void Compose();
    // Deletes an item's file and, in the video list, its recording, both or neither as far as
    // can be checked first (DeletionAllowed); true when every file of the item is gone (also
    // when one was gone before). A file that refuses is said, once, with why (SayNotDeleted).
    bool DeleteItemFile(LPCWSTR path);
    // Shows "The file could not be deleted.", then `file` and `reason`.
    void SayNotDeleted(const std::u16string& file, const std::u16string& reason);
    // Copies `from` to `to` for a save command, replacing a file there; a copy that fails is
    // said (SayFailed) as `first` with the file it failed on (the source when that cannot be
    // read, else the target) and why.
    bool CopyOrSay(const std::u16string& first, const std::u16string& from,
                   const std::u16string& to);
    // A save command's failure: `first` (the program's own text), then `file` and `reason`.
    void SayFailed(const std::u16string& first, const std::u16string& file,
                   const std::u16string& reason);
    // A save command whose source `file` gave no picture to convert: `first`, the file and why,
    // the system's reason when it cannot be opened, else that it holds no picture that can be
    // read.
    void SayUnreadable(const std::u16string& first, const std::u16string& file);
    // Deletes the files of the current list's items that `wanted` accepts, as DeleteItemFile,
    // up to the first item that refuses, which is said; the items whose files went leave the
    // list and the cache, the others stay in order. The selection is cleared and a view left
    // with empty slots goes back to the last full page; the scroll bar and the drawing are the
    // caller's.
    void DeleteListed(const std::function<bool(const ThumbnailItem&)>& wanted);
    // The paths of the current list's items in their order, as they stand now. A command over
    // the whole list takes them when the operator asks and works on those alone: an item
    // listed while its question stands (a recording that ended meanwhile) is not one of them.
    std::vector<std::u16string> ListedPaths() const;

    ThumbnailList m_pictures, m_videos;
    ThumbnailCache m_cache;
    RECT m_client{};

private:
    // The first visible step that shows the last item of `count` in the last slot with a page
    // of `slotCount` slots (0 while they fit).
    int LastFullPage(int count, int slotCount) const;
    // After a removal: a first visible step beyond the last full page (slots left empty while
    // more items than slots remain) goes back to it.
    void KeepPageFull(ThumbnailList& list) const;
    void EnsureGeometry();
    void DrawSelectionFrame(int slot);

    // A slot as the last drawing onto the surface left it on screen, and the file of the item
    // drawn there.
    struct ShownSlot {
        RECT rect;
        std::u16string path;
    };

    const int* m_showsPictures;
    const int m_bar, m_itemsPerStep;
    std::vector<int> m_drawn;
    // What the operator sees: the slots of the last drawing and the list they were drawn from.
    std::vector<ShownSlot> m_shown;
    const ThumbnailList* m_shownList = nullptr;
    bool m_haveGeometry = false;
    SIZE m_extent{};
    HDC m_surfaceDC = nullptr;
    HDC m_scratchDC = nullptr;
    HBITMAP m_surface = nullptr;
    HGDIOBJ m_surfaceOldBitmap = nullptr;
    HPEN m_framePen = nullptr;
    HBRUSH m_hollowBrush = nullptr;
};
