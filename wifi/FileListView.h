// CFileListView: the list of pictures and videos at the left of Wavenor's main window, in two
// columns of thumbnails scrolled vertically by rows of two. It lists the pictures of
// g_paths.pictureDir or the recordings of g_paths.videoDir (g_listShowsPictures names "the current
// list"), a recording through its companion picture "<name>.mp4.png" (its name also when the
// picture could not be made: every kept recording is listed). It is the list control 1002 of the
// main window, subclassed, over the thumbnail list window.
//
// It shares Tessary's strip core: thumbnails are decoded at reduced size, only for the items
// on screen, and cached; a file removed behind the program's back is dropped from its list the
// next time the list is drawn, after a click has taken the item drawn under the pointer (a
// recording's item only once the recording is gone: without its picture it is drawn with a
// stand-in); an item that cannot be drawn leaves no gap. The slot rectangles are the main
// window's g_listSlotRects, filled at the first paint for g_listSlotCount slots. UI thread only.
#pragma once

#include "media/ThumbnailListWnd.h"
#include "wifi/WifiGlobals.h"

#include <string>
#include <string_view>
#include <vector>

// The number of slots of a list whose client area is `height` pixels high: one per 30 pixels,
// made even by dropping one.
int ListSlotCount(int height);
// The least client height of a list that counts a row (two slots).
inline constexpr int kListLeastHeight = 60;

// The slots of a client area of width x height for `count` slots (an even number): two
// columns, slot width (width - 20) / 2 and slot height (height - 50) / (count / 2), 7 pixels
// apart from (8, 4), filled row by row; where that height would carry the last row past the
// bottom the rows share the height instead, the last one ending 4 pixels above the bottom.
// Fewer than two slots give none.
std::vector<RECT> ListSlotRects(int width, int height, int count);

// Rows of two for `count` items with a page of `slotCount` / 2 rows: the scroll bar's maximum
// (rows - 1 when they exceed the page, else page - 1).
int ListScrollMax(int count, int slotCount);

// The first visible row that shows the newest of `count` items in the last visible row.
int ListLastRow(int count, int slotCount);

class CFileListView : public CThumbnailListWnd {
public:
    // Lists both folders, sorted by name.
    CFileListView();

    // A new snapshot: appended to the picture list, selected and in the last visible row. With
    // `thumbnail` (of ThumbnailSize, made from the picture written) the file is not read again
    // to draw it.
    void AddSnapshot(LPCWSTR path, ThumbPicture* thumbnail = nullptr);
    // The size a thumbnail must cover to fill a slot.
    SIZE ThumbnailSize() const { return SlotSize(); }
    // A new recording by its companion picture: appended to the video list, selected and in
    // the last visible row.
    void AddVideo(LPCWSTR companionPath);

    // File actions on the first selected item of the current list. The deletions ask first
    // and delete only listed files: the selected item (Delete) or every item of the current
    // list (Delete All), for a recording also its MP4 file. A file that could not be deleted
    // stays listed; a selected item whose file has gone, before or during the question, is
    // said so and leaves the list.
    void DeleteSelected();
    void DeleteAll();
    // Saves the item at `item` of the current list, the one the operator chose before the file
    // dialog, under `target`: a recording's MP4 is copied; a picture is copied or converted
    // between PNG and JPEG by the target's ending, and a target that ends in neither gets
    // nothing. A failure is shown, a file that has gone as such, a copy or conversion that could
    // not be written, a source that gives no picture and a target of another type with the
    // file and why; FALSE when nothing was written.
    BOOL SaveItemAs(LPCWSTR item, LPCWSTR target);

protected:
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

    // The slot rectangles for the client area and g_listSlotCount, into g_listSlotRects.
    void MeasureSlots(const RECT& client) override;
    std::span<const RECT> SlotRects() const override { return g_listSlotRects; }
    int SlotCount() const override;
    SIZE SlotSize() const override { return {m_slotWidth, m_slotHeight}; }
    // A grey surface of the client area's size; every drawing starts from grey.
    HBITMAP NewSurface(HDC paintDC, SIZE& extent) override;
    HBITMAP NewBackdrop() override;
    void FillBackdrop(HDC dc) override;
    std::u16string RecordingOf(std::u16string_view item) const override;
    // A video item whose companion picture is missing or cannot be drawn while its recording is
    // there: the program's "video.png", of which the companion is a copy, else a plain picture.
    const ThumbPicture* StandIn(std::u16string_view item) override;

private:
    void Append(ThumbnailList& list, LPCWSTR path, ThumbPicture* thumbnail = nullptr);

    int m_slotWidth = 0, m_slotHeight = 0;
    ThumbPicture m_plain; // made when first needed
};

// The video list of `dir`, sorted by name: every companion picture ("*.png"), and for each
// recording that has none (a full disk, or no "video.png" to copy or link to) the name its
// companion would have; an empty recording is none.
std::vector<std::u16string> ScanVideoItems(std::u16string_view dir);

// A recording's path from its companion picture's ("x.mp4.png" -> "x.mp4"); empty when the
// item is no companion picture of an MP4 file.
std::u16string RecordingOfCompanion(std::u16string_view companion);
