// CThumbnailView: the strip of thumbnails under the live picture of Tessary's main window. It
// lists the saved pictures or the recorded videos (g_listShowsPictures names "the current
// list") and shows six of them side by side, scrolled with its horizontal scroll bar. It is
// the list control 1002 of the main window, subclassed, over the thumbnail list window.
//
// Thumbnails are decoded at reduced size, only for the items on screen, and cached; a file
// removed behind the program's back is dropped from its list the next time the strip is
// drawn. Items that cannot be drawn leave no gap, and a click selects the item whose picture
// is drawn in the slot clicked, before a file gone since is dropped. A video whose first-frame
// picture is missing or cannot be drawn while its recording is there stays listed, drawn as a
// dark picture with a light "play" triangle. UI thread only.
#pragma once

#include "media/ThumbnailListWnd.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern int g_listShowsPictures; // 1 when the strip shows pictures, 0 videos

class CThumbnailView : public CThumbnailListWnd {
public:
    // Lists both folders (g_paths.pictureDir, g_paths.videoDir), sorted by name; the last six items
    // of each list are the visible ones.
    CThumbnailView();

    // Appends a new snapshot to the picture list, selected and shown in the last slot (the
    // strip's last six pictures), also while the videos are shown.
    void AddLastSnapshot(LPCWSTR path);
    // Appends a recording by its first-frame picture ("x.avi.bmp", also when that picture is
    // missing) to the video list, selected and shown in the last slot.
    int AddVideo(LPCWSTR thumbnailPath);
    // A new file of either kind: the first-frame picture of a recording ("*.avi.bmp") goes to
    // the video list, anything else to the picture list.
    void AppendFile(LPCWSTR path);

    // Selects every item from the first visible one to the end and frames the visible ones.
    // Returns 1.
    int SelectAll();
    // Lists both save folders anew (after they changed): nothing selected, the last six items
    // of each list visible, the strip redrawn.
    void ListFolders();

    // File actions on the first selected item of the current list. The deletions ask first.
    // An item whose file has gone, before or during the question, is said so and leaves the
    // list.
    void DeleteSelected();
    // Deletes the files of the current list listed when it asks (for a video also its
    // recording), after the question; files that are not listed stay, and so do an item listed
    // while the question stands and the recording still being written.
    void DeleteAll();
    // Saves the item at `item` of the current list, the one the operator chose before the file
    // dialog, under `target`: a recording is copied; a picture is copied or converted to the type
    // the target's ending names (".bmp" BMP, ".jpg" and ".jpeg" JPEG), and a target that names
    // another type gets nothing. FALSE when nothing was written, which is said: a file that has
    // gone as such, a target of another type with the types that can be written, a source that
    // gives no picture, a copy or a conversion that failed, each with the file and why.
    BOOL SaveCopyAs(LPCWSTR item, LPCWSTR target);
    // Copy the recordings (each with its first-frame picture, when it has one) / pictures
    // listed when asked to a folder the operator chooses, then offer to delete those whose
    // copies are whole. The recording still being written is neither copied nor deleted. A
    // copy that fails is said, with the file and why, and then nothing is deleted.
    void SaveVideosAs();
    void SavePicturesAs();

    // For the main window's tests.
    const StripGeometry& Geometry() const { return m_geometry; }

    // A video item's recording ("x.avi.bmp" -> "x.avi"); empty for any other picture.
    std::u16string RecordingOf(std::u16string_view item) const override;

protected:
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

    void MeasureSlots(const RECT& client) override;
    std::span<const RECT> SlotRects() const override { return m_geometry.slotRects; }
    int SlotCount() const override { return kThumbSlots; }
    SIZE SlotSize() const override { return {m_geometry.slotWidth, m_geometry.slotHeight}; }
    // The pictures' background artwork: the surface keeps it, every drawing starts from the
    // current list's.
    HBITMAP NewSurface(HDC paintDC, SIZE& extent) override;
    HBITMAP NewBackdrop() override;
    // A video item whose first-frame picture is missing or cannot be drawn while its recording
    // is there (a file that is not empty): a dark picture of the slot's size with a light
    // "play" triangle in its middle. Only recordings that hold a frame are listed, by the
    // folder's scan and at the end of a recording.
    const ThumbPicture* StandIn(std::u16string_view item) override;

private:
    // The last item of `list`, just appended, becomes its only selected item and stands in the
    // last slot.
    void ShowNewest(ThumbnailList& list);
    // Fills both lists from g_paths.pictureDir and g_paths.videoDir.
    void ScanFolders();
    // The move of SaveVideosAs and SavePicturesAs from `dir`, the current list's folder.
    void SaveFolderAs(LPCWSTR dir, LPCWSTR filter);
    // The current list's paths as they stand, without the recording still being written.
    std::vector<std::u16string> ListedNow() const;
    // Deletes the listed files of the current list that `wanted` accepts and redraws the rest.
    void DeleteAndRedraw(const std::function<bool(const ThumbnailItem&)>& wanted);

    StripGeometry m_geometry;
    ThumbPicture m_standIn; // made when first needed, and again for another slot size
};

// The one strip of the main window; null before the skin set-up and after shut-down.
extern CThumbnailView* g_thumbnailView;
