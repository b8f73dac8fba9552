// What the thumbnail strip knows without a window: its two lists of files, the scan of the
// picture and video folders, the slot geometry and hit test, the scroll arithmetic, and the
// thumbnails themselves, decoded at reduced size and kept in a small cache.
//
// Tessary's strip lists the BMP and JPEG files of its picture folder and a video through the
// first-frame picture written beside its recording ("x.avi" -> "x.avi.bmp"), by that name also
// when the picture is missing (the strip draws a stand-in in its place); Wavenor's file
// list lists PNG (and JPEG) pictures and a video through its companion picture
// ("x.mp4" -> "x.mp4.png"). Either way the recording is the item's path without its last four
// characters. Built once over each program's image library: PNG pictures are drawn only over
// Wavenor's.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One listed file. flags: 3 listed; the value 4 is the selected bit (7 listed and selected).
struct ThumbnailItem {
    WCHAR path[MAX_PATH]{};
    DWORD flags = 0;
};

inline constexpr DWORD kThumbListed = 3;
inline constexpr DWORD kThumbSelectedBit = 4;
inline constexpr DWORD kThumbSelected = 5; // the mask of a selected item
inline constexpr int kThumbSlots = 6;

// Whether a path of `length` characters can be listed: an item keeps its whole path within
// MAX_PATH with its terminator. A longer path is never listed, since cut it would name another
// file, which a command on the item would then act on.
inline bool FitsThumbnailList(size_t length) {
    return length < MAX_PATH;
}

// The items of one list in order and the item in slot 0. An item's selected bit is the one
// record of its selection: the list frames the items that have it and the file commands take
// the first of them, so what is drawn selected is what a command works on.
struct ThumbnailList {
    std::vector<std::unique_ptr<ThumbnailItem>> items;
    int firstVisible = 0;

    int Count() const { return static_cast<int>(items.size()); }
    // Appends a copy of `path` with `flags`; null, nothing appended, when the path does not fit
    // (FitsThumbnailList).
    ThumbnailItem* Append(std::u16string_view path, DWORD flags);
    // The first item whose flags hold every bit of `mask`, or null.
    ThumbnailItem* Find(DWORD mask) const;
    // Index of the item with exactly this path, or -1.
    int IndexOf(std::u16string_view path) const;
    // Whether the item at `index` has its selected bit.
    bool IsSelected(int index) const;
    // Makes the item at `index` the only selected one (an index outside the list: none).
    void SelectOnly(int index);
    // Clears every selected bit.
    void ClearSelection();
    // Removes the item at `index`; nothing else moves.
    void RemoveAt(int index);
    void Clear();
};

// Sorted by name. Pictures: "*.bmp" and "*.jpg" (any case) that can be opened and hold more
// than 40 bytes; videos: "*.bmp" (any case), and for each recording "*.avi" (any case) that has
// no first-frame picture ("x.avi.bmp", its ending in any case) but holds a frame, the name its
// picture would have, where the recording stands (its picture could not be written: a full
// disk). Folders never count, nor files whose whole path does not fit a list
// (FitsThumbnailList). A folder that cannot be read gives an empty list.
std::vector<std::u16string> ScanPictureFolder(std::u16string_view dir);
std::vector<std::u16string> ScanVideoFolder(std::u16string_view dir);
// Whether the AVI file at `path` holds at least one whole frame (also one whose writer was
// killed before it finished the file); the file is read no further than that frame.
bool RecordingHoldsFrame(std::u16string_view path);
// A video list of `dir`, sorted by name: every file ending in `pictureEnding` (a recording's
// list picture, named after it, or any other picture there), and for each file ending in
// `recordingEnding` whose list picture is missing (its ending in any case) the name that
// picture would have, where the recording stands, when `playable` takes the recording. Endings
// are lower case with the dot and match in any case.
std::vector<std::u16string>
ScanRecordingItems(std::u16string_view dir, std::u16string_view pictureEnding,
                   std::u16string_view recordingEnding,
                   const std::function<bool(const std::u16string& recording)>& playable);
// The same scan for any list, sorted by name: the files of `dir` whose extension is one of
// `extensions` (lower case with the dot, matched in any case); with `pictureChecks`, only
// those that can be read and hold more than 40 bytes.
std::vector<std::u16string> ScanFolderFiles(std::u16string_view dir,
                                            std::initializer_list<std::u16string_view> extensions,
                                            bool pictureChecks);
// The first visible index that shows the last six items of `count`.
inline int LastPageStart(int count) {
    return count > kThumbSlots ? count - kThumbSlots : 0;
}

// The six slots of a client area: width (client width - 100) / 6, height client height - 18,
// 14 pixels apart from x = 16, y = 9.
struct StripGeometry {
    int slotWidth = 0, slotHeight = 0;
    RECT slotRects[kThumbSlots]{};

    static StripGeometry FromClient(int clientWidth, int clientHeight);
    // The first of the first `n` slots (at most six) that holds the point, left and top edges
    // inside, right and bottom edges outside; -1 when none.
    int HitTest(POINT client, int n) const;
};

// The top of a scroll range of `steps` positions with a page of `page`: the last position,
// or page - 1 while they fit in one page.
inline int ScrollRangeMax(int steps, int page) {
    return steps > page ? steps - 1 : page - 1;
}
// The horizontal scroll bar of a list of `count` items: range 0..max with a page of six.
inline int ScrollMax(int count) {
    return ScrollRangeMax(count, kThumbSlots);
}
// The first visible index after a scroll code (SB_*, the same numbers for either bar),
// clamped to 0..rangeMax - page + 1, the last position that still shows a full page (where the
// bar stops its thumb), so that scrolling on at the end never empties slots; a view already
// beyond it is never moved left by a move to the right. A page moves by `page`; SB_THUMBPOSITION
// and SB_THUMBTRACK take `thumb`; SB_RIGHT goes to the last position. Returns -1 for SB_ENDSCROLL,
// which changes nothing.
int ScrollTarget(int code, int first, int thumb, int rangeMax, int page = kThumbSlots);

// A thumbnail: a 24-bit bottom-up picture (rows padded to four bytes), small enough to draw
// into a slot without holding the whole picture.
struct ThumbPicture {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
    int Width() const { return info.bmiHeader.biWidth; }
    int Height() const { return info.bmiHeader.biHeight; }
};

enum class ThumbStatus { Drawable, NotDrawable, Missing };

class CDibImage;
// `image` averaged down by whole factors, one for each direction, so that it still covers
// minWidth x minHeight and is less than twice that each way: the thumbnail DecodeThumbnail
// gives of the picture's file.
void ReduceThumbnail(const CDibImage& image, int minWidth, int minHeight, ThumbPicture& out);

// Decodes the picture of `path` ("bmp" or "jpg", over Wavenor's image library also "png", as
// its last three characters, any case) at a
// size that still covers a slot of minWidth x minHeight: JPEGs through the decoder's own
// scaling, BMPs averaged down. A BMP whose header asks for more pixel data than the file holds
// is not drawn; nothing is read beyond a file's end.
ThumbStatus DecodeThumbnail(std::u16string_view path, int minWidth, int minHeight,
                            ThumbPicture& out);

// Thumbnails by path, checked against the file's size and time of change on every use, so a
// picture replaced on disk is decoded again and one removed is reported missing. Holds the
// most recently used `capacity` pictures (pictures that could not be drawn are remembered too).
class ThumbnailCache {
public:
    explicit ThumbnailCache(size_t capacity = 64) : capacity_(capacity) {}
    // The thumbnail, or null with the status why not. The pointer lives until the next Get.
    const ThumbPicture* Get(std::u16string_view path, int minWidth, int minHeight,
                            ThumbStatus* status = nullptr);
    // A thumbnail of the file at `path` made elsewhere (by whoever just wrote the file, from the
    // picture it wrote), taken as if decoded now: the next Get of that size finds it. Nothing
    // when the file is not there.
    void Put(std::u16string_view path, int minWidth, int minHeight, ThumbPicture picture);
    void Forget(std::u16string_view path);
    void Clear();
    size_t Size() const { return entries_.size(); }
    // How many pictures were decoded since construction (for tests and the benchmark).
    long Decodes() const { return decodes_; }

private:
    struct Entry;
    // Keeps `picture` as the entry of `path`, the most recently used, and lets the least
    // recently used go beyond the capacity.
    Entry& Store(const std::u16string& path, long long size, long long mtime, int minWidth,
                 int minHeight, bool drawable, ThumbPicture picture);
    struct Entry {
        long long size = -1, mtime = 0;
        int minWidth = 0, minHeight = 0;
        bool drawable = false;
        ThumbPicture picture;
        std::list<std::u16string>::iterator use;
    };
    size_t capacity_;
    long decodes_ = 0;
    std::list<std::u16string> order_; // most recently used first
    std::unordered_map<std::u16string, Entry> entries_;
};

// Whether `path` ends with `tail`, ASCII letters compared without regard to case (".BMP" is a
// picture's ending as ".bmp" is).
bool EndsWithNoCase(std::u16string_view path, std::u16string_view tail);

// Whether the file at `path` has gone behind the program's back: deleted, or renamed or moved
// away, alone or with its folder. A file that is there but cannot be read has not gone.
bool FileGone(std::u16string_view path);

// Whether the file at `path` may be deleted, as far as can be told without deleting it: true
// when it is not there; false, the reason left in the thread's last error, when it is a folder
// or its folder does not let this user remove entries. A command that deletes two files
// together asks this of both before it deletes either.
bool DeletionAllowed(std::u16string_view path);

// Whether two folder names name one folder: equal without regard to case, or the same folder
// on disk by another spelling. A save into a list's own folder is refused with this.
bool SameFolder(std::u16string_view a, std::u16string_view b);
