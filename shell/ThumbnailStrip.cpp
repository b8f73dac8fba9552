// The thumbnail strip: listing, drawing, selection and scrolling, then the file actions
// (delete, delete all, save a copy, save all).
#include "shell/ThumbnailStrip.h"

#include "kit/LangText.h"
#include "kit/SaveFolders.h"

#include "capture/AviRecorder.h"

#include "imaging/DibImage.h"
#include "measure/CanvasView.h"
#include "measure/PictureFiles.h"
#include "media/ThumbnailStripCore.h"
#include "platform/mfc/AfxDlgs.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Files.h"
#include "platform/win/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

extern WCHAR g_windowTitle[128];

CThumbnailView* g_thumbnailView = nullptr;

namespace {

// The types a picture is saved as, by the ending of the name it is saved under.
constexpr PictureEnding kSaveTypes[] = {
    {u"bmp", DIBIMAGE_TYPE_BMP}, {u"jpg", DIBIMAGE_TYPE_JPG}, {u"jpeg", DIBIMAGE_TYPE_JPG}};

// The strip's background under the thumbnails, 642 x 115 each.
constexpr UINT kPicturesBackground = 144;
constexpr UINT kVideosBackground = 148;

// The grey levels of a missing video picture's stand-in.
constexpr BYTE kStandInDark = 0x40, kStandInLight = 0xC0;

// A recording's path from its first-frame picture's ("x.avi.bmp" -> "x.avi"). The video list
// shows every "*.bmp" of its folder: any other picture there has no recording, and empty is
// returned, so that deleting or copying that item never takes an unlisted file of its name
// ("x.bmp" -> "x").
std::u16string RecordingOfThumbnail(std::u16string_view thumbnail) {
    if (!EndsWithNoCase(thumbnail, u".avi.bmp"))
        return {};
    return std::u16string(thumbnail.substr(0, thumbnail.size() - 4));
}

std::u16string FileNameOf(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool FileExists(const std::u16string& path) {
    return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A dark picture of width x height with a light triangle pointing right in its middle, the sign
// of a video to play: the stand-in of a recording whose own picture is missing.
ThumbPicture PlayPicture(int width, int height) {
    ThumbPicture picture;
    BITMAPINFOHEADER& h = picture.info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    picture.bits.assign(stride * static_cast<size_t>(height), kStandInDark);
    // Its tall side is two fifths of the picture's smaller side; it is as wide as an
    // equilateral triangle of that side is high. Upside down it is the same triangle.
    const double side = 0.4 * std::min(width, height);
    const double left = width / 2.0 - 0.433 * side, right = width / 2.0 + 0.433 * side;
    for (int y = 0; y < height; ++y) {
        const double dy = std::abs(y + 0.5 - height / 2.0);
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5;
            if (px >= left && px <= right && dy <= (right - px) / (right - left) * side / 2) {
                BYTE* pixel =
                    &picture.bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
                pixel[0] = pixel[1] = pixel[2] = kStandInLight;
            }
        }
    }
    return picture;
}

// Whether `path` is the running recording or its first-frame picture: a file the writer still
// fills, which no command over the whole list copies or deletes. A rescan of the folder lists
// the picture while the recording runs.
bool BeingWritten(std::u16string_view path) {
    if (!IsAviWriterOpen())
        return false;
    const std::u16string_view recording = g_aviPath;
    return path == recording ||
           (path.size() == recording.size() + 4 && path.substr(0, recording.size()) == recording &&
            EndsWithNoCase(path, u".bmp"));
}

} // namespace

BEGIN_MESSAGE_MAP(CThumbnailView, CThumbnailListWnd)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CThumbnailView::CThumbnailView() : CThumbnailListWnd(g_listShowsPictures, SB_HORZ, 1) {
    ScanFolders();
    m_geometry = StripGeometry::FromClient(640, 96);
}

void CThumbnailView::ScanFolders() {
    m_pictures.Clear();
    for (const std::u16string& path : ScanPictureFolder(g_paths.pictureDir))
        m_pictures.Append(path, kThumbListed);
    m_pictures.firstVisible = LastPageStart(m_pictures.Count());
    m_videos.Clear();
    for (const std::u16string& path : ScanVideoFolder(g_paths.videoDir))
        m_videos.Append(path, kThumbListed);
    m_videos.firstVisible = LastPageStart(m_videos.Count());
}

void CThumbnailView::ListFolders() {
    ScanFolders();
    m_cache.Clear();
    UpdateScrollBar();
    DrawThumbnails();
}

void CThumbnailView::MeasureSlots(const RECT& client) {
    m_geometry = StripGeometry::FromClient(client.right - client.left, client.bottom - client.top);
}

HBITMAP CThumbnailView::NewSurface(HDC, SIZE& extent) {
    HBITMAP surface = ::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(kPicturesBackground));
    BITMAP bm{};
    GetObjectW(surface, sizeof bm, &bm);
    extent = {bm.bmWidth, bm.bmHeight};
    return surface;
}

HBITMAP CThumbnailView::NewBackdrop() {
    return ::LoadBitmap(
        AfxGetInstanceHandle(),
        MAKEINTRESOURCE(g_listShowsPictures ? kPicturesBackground : kVideosBackground));
}

std::u16string CThumbnailView::RecordingOf(std::u16string_view item) const {
    return RecordingOfThumbnail(item);
}

const ThumbPicture* CThumbnailView::StandIn(std::u16string_view item) {
    if (!RecordingThere(item))
        return nullptr;
    const SIZE slot = SlotSize();
    const int width = std::max<int>(slot.cx, 1), height = std::max<int>(slot.cy, 1);
    if (m_standIn.Width() != width || m_standIn.Height() != height)
        m_standIn = PlayPicture(width, height);
    return &m_standIn;
}

void CThumbnailView::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}

void CThumbnailView::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    Scroll(code, pos);
}

// ---- Items and selection

void CThumbnailView::AddLastSnapshot(LPCWSTR path) {
    if (!path || !*path)
        return;
    const int again = m_pictures.IndexOf(path);
    if (again >= 0)
        m_pictures.RemoveAt(again); // the same file saved anew moves to the end
    if (!m_pictures.Append(path, kThumbListed))
        return; // a path too long to list whole
    ShowNewest(m_pictures);
    m_cache.Forget(path);
    UpdateScrollBar();
    DrawThumbnails();
}

int CThumbnailView::AddVideo(LPCWSTR thumbnailPath) {
    if (!thumbnailPath || !*thumbnailPath)
        return 0;
    const int again = m_videos.IndexOf(thumbnailPath);
    if (again >= 0)
        m_videos.RemoveAt(again);
    if (!m_videos.Append(thumbnailPath, kThumbListed))
        return 0; // a path too long to list whole
    ShowNewest(m_videos);
    m_cache.Forget(thumbnailPath);
    UpdateScrollBar();
    DrawThumbnails();
    return 1;
}

void CThumbnailView::ShowNewest(ThumbnailList& list) {
    // The newest item is the selected one, and it stands in the last slot of a full page, where
    // the right arrow's end leaves it too.
    const int count = list.Count();
    list.SelectOnly(count - 1);
    list.firstVisible = LastPageStart(count);
}

void CThumbnailView::AppendFile(LPCWSTR path) {
    if (!path)
        return;
    if (EndsWithNoCase(path, u".avi.bmp"))
        AddVideo(path);
    else
        AddLastSnapshot(path);
}

int CThumbnailView::SelectAll() {
    ThumbnailList& list = CurrentList();
    for (int i = std::max(list.firstVisible, 0); i < list.Count(); ++i)
        list.items[static_cast<size_t>(i)]->flags |= kThumbSelectedBit;
    LayOut();
    Compose();
    return 1;
}

// ---- File actions

void CThumbnailView::DeleteSelected() {
    // The item is taken before the question, so that one listed while it stands (a new
    // snapshot is the selected item) is not deleted in its place.
    WCHAR path[MAX_PATH];
    if (!GetSelectedPath(path) || SaidGone(path, false))
        return;
    const std::u16string question = LangString(u"SureDelete", u"Are you sure to delete?");
    if (MessageBox(question.c_str(), g_windowTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // It may have gone while the question stood.
    if (SaidGone(path, false))
        return;
    // A recording goes with its picture or not at all; a file that refuses is said.
    if (DeleteItemFile(path) || ItemGone(path)) {
        ClearSelection(g_listShowsPictures);
        RemoveItem(path);
        UpdateScrollBar();
        DrawThumbnails();
    }
}

void CThumbnailView::DeleteAll() {
    const std::vector<std::u16string> listed = ListedNow();
    const std::set<std::u16string> asked(listed.begin(), listed.end());
    const std::u16string question = LangString(u"SureDeleteAll", u"Are you sure to delete all?");
    if (MessageBox(question.c_str(), g_windowTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!FindItem(kThumbSelected))
        return;
    DeleteAndRedraw([&](const ThumbnailItem& item) { return asked.count(item.path) != 0; });
}

std::vector<std::u16string> CThumbnailView::ListedNow() const {
    std::vector<std::u16string> listed = ListedPaths();
    std::erase_if(listed, [](const std::u16string& path) { return BeingWritten(path); });
    return listed;
}

void CThumbnailView::DeleteAndRedraw(const std::function<bool(const ThumbnailItem&)>& wanted) {
    DeleteListed(wanted);
    UpdateScrollBar();
    DrawThumbnails();
}

BOOL CThumbnailView::SaveCopyAs(LPCWSTR item, LPCWSTR target) {
    if (!item || !*item || !target || !*target)
        return FALSE;
    const std::u16string source = item;
    // Gone while the file dialog stood: nothing to copy or convert.
    if (SaidGone(source.c_str(), !g_listShowsPictures))
        return FALSE;
    // Every failure is said here, once, with the file and why.
    const std::u16string saveFail = LangString(u"SaveFail", u"Save fail");
    if (!g_listShowsPictures) {
        const std::u16string recording = RecordingOfThumbnail(source);
        if (recording.empty()) { // a picture in the video folder that is no recording's
            SayFailed(saveFail, source, u"");
            return FALSE;
        }
        return CopyOrSay(saveFail, recording, target);
    }
    // The type the target's name asks for, taken once: a name that asks for another type gets
    // nothing rather than bytes of a type its name does not say.
    const DWORD type = PictureTypeAmong(target, kSaveTypes);
    if (!type) {
        AfxMessageBox(PictureSaveFailure(saveFail, target, kSaveTypes).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const DWORD from = PictureTypeOfPath(source.c_str());
    if (type == from)
        return CopyOrSay(saveFail, source, target);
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

void CThumbnailView::SaveVideosAs() {
    SaveFolderAs(g_paths.videoDir, u"AVI Files(*.AVI)|*.AVI||");
}

void CThumbnailView::SavePicturesAs() {
    SaveFolderAs(g_paths.pictureDir, u" Files(*.*)|*.*||");
}

void CThumbnailView::SaveFolderAs(LPCWSTR dir, LPCWSTR filter) {
    WCHAR selected[MAX_PATH];
    if (!GetSelectedPath(selected))
        return;
    const bool videos = !g_listShowsPictures;
    // The files of the items listed now, each item's files together: a recording goes with
    // its first-frame picture. Items listed later and the recording still being written are
    // not among them.
    struct Move {
        std::u16string item;
        bool recording = false; // a recording's first-frame picture
        std::vector<std::u16string> files;
    };
    std::vector<Move> moves;
    for (std::u16string& item : ListedNow()) {
        Move move{item, videos && EndsWithNoCase(item, u".avi.bmp"), {}};
        if (move.recording)
            move.files.push_back(RecordingOfThumbnail(item));
        move.files.push_back(std::move(item));
        moves.push_back(std::move(move));
    }
    std::u16string proposed;
    for (size_t i = 0; i < moves.size() && i < 4; ++i)
        proposed += FileNameOf(moves[i].files.front()) + u" ";

    CFileDialog dialog(FALSE, nullptr, proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::u16string chosen = dialog.GetPathName().GetString();
    const size_t slash = chosen.rfind(u'/');
    if (slash == std::u16string::npos)
        return;
    const std::u16string folder = chosen.substr(0, slash);
    // The files are already there: copying them onto themselves and then deleting the
    // "originals" would lose them all.
    if (SameFolder(folder, dir)) {
        MessageBox(u"Can't save file to temp directory!!", u"Save file", MB_ICONEXCLAMATION);
        return;
    }

    const std::u16string saveFail = LangString(u"SaveFail", u"Save fail");
    std::set<std::u16string> copied; // the items whose every file has its whole copy
    for (const Move& move : moves) {
        // A file that went from outside cannot be copied: said, and then nothing is deleted.
        if (SaidGone(move.item.c_str(), move.recording))
            return;
        // A recording listed without its first-frame picture (it could not be written) goes
        // alone.
        std::vector<std::u16string> files = move.files;
        if (move.recording && FileGone(move.item))
            std::erase(files, move.item);
        const auto there = std::find_if(files.begin(), files.end(), [&](const auto& f) {
            return FileExists(folder + u"/" + FileNameOf(f));
        });
        if (there != files.end()) {
            const std::u16string question =
                FileNameOf(*there) + u"\nThis file already exists\nReplace existing file?";
            if (MessageBox(question.c_str(), u"Tessary", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                continue;
        }
        // A copy that fails (the folder cannot be written, the disk is full) ends the move:
        // nothing is deleted, and the operator is not asked as if the copies existed.
        for (const std::u16string& from : files)
            if (!CopyOrSay(saveFail, from, folder + u"/" + FileNameOf(from)))
                return;
        copied.insert(move.item);
    }

    // A move: the items whose files now have their copies in the chosen folder are deleted,
    // after the question; a file kept back stays where it is.
    const std::u16string question = LangString(u"SureDeleteAll", u"Are you sure to delete all?");
    if (MessageBox(question.c_str(), g_windowTitle, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    DeleteAndRedraw([&](const ThumbnailItem& item) { return copied.count(item.path) != 0; });
}
