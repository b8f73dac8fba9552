#include "shell/StillWriter.h"

#include "capture/GrabberCallbacks.h"
#include "imaging/DibImageBMP.h"
#include "imaging/DibImageJPG.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Handle.h"
#include "platform/win/core/Memory.h"
#include "platform/win/core/WString.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/WinUser.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The rows of a picture ComposeStill made: 32-bit pixels, top row first.
struct CanvasRows {
    const BYTE* top = nullptr;
    long stride = 0;
    DWORD width = 0, height = 0;
};

// False for a bitmap that is no 32-bit top-down DIB section.
bool RowsOf(HBITMAP bitmap, CanvasRows& rows) {
    DIBSECTION ds{};
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) ||
        !ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biHeight >= 0 ||
        ds.dsBm.bmWidth <= 0)
        return false;
    rows.top = static_cast<const BYTE*>(ds.dsBm.bmBits);
    rows.stride = ds.dsBm.bmWidthBytes;
    rows.width = static_cast<DWORD>(ds.dsBm.bmWidth);
    rows.height = static_cast<DWORD>(-ds.dsBmih.biHeight);
    return true;
}

// The still's file: a JPEG of quality 90 or a 24-bit BMP, encoded from the rows as they are.
bool EncodeStill(const CanvasRows& rows, bool jpeg, CDibFile* file) {
    if (!jpeg)
        return CDibImageBMP().EncodeBgrx(file, rows.top, rows.stride, rows.width, rows.height);
    CDibImageJPG codec;
    codec.SetJpegLevel(90);
    return codec.EncodeBgrx(file, rows.top, rows.stride, rows.width, rows.height);
}

} // namespace

bool WriteStillPicture(HBITMAP bitmap, const std::u16string& path, bool jpeg,
                       ms::StaleTemps stale) {
    CanvasRows rows;
    if (path.empty() || !RowsOf(bitmap, rows)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ms::ReplacingFile file(path, stale);
    if (!file.Stream())
        return false;
    CDibIOFile out(file.Stream());
    errno = 0;
    if (!EncodeStill(rows, jpeg, &out)) {
        // The ReplacingFile removes the temporary file.
        ms::SetLastErrorOfFailedEncode(file.Stream());
        return false;
    }
    return file.Commit();
}

namespace {

// A still's picture, whatever its format.
bool IsStillName(std::u16string_view name) {
    return ms::MatchWildcard(u"Still_*.jpg", name) || ms::MatchWildcard(u"Still_*.bmp", name);
}

// Bytes of the rows a 24-bit frame header describes, as the frame grabber copies them.
int FrameRowBytes(const BITMAPINFOHEADER& h) {
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    const long long bytes = (static_cast<long long>(h.biWidth) * 3 + 3) / 4 * 4 * height;
    return h.biBitCount == 24 && h.biWidth > 0 && bytes <= INT_MAX ? static_cast<int>(bytes) : 0;
}

// When this run began, as a file's time of change counts (100-nanosecond steps since 1601). A
// still's name is taken (created empty, so that no other file takes it) before its picture is
// written; one still empty that was taken before the run began was left by a run ended
// (killed) in between, as no still of this run is. The wall clock, not the test clock: it is
// compared with the times the file system gives.
const unsigned long long g_runStart = [] {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    constexpr unsigned long long k1601To1970 = 116444736000000000ull;
    return k1601To1970 +
           static_cast<unsigned long long>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100);
}();

unsigned long long Ticks(const FILETIME& t) {
    return static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// Removes from `folder` the stills that an earlier run took and never wrote: empty files of a
// still's name from before this run began, which any viewer would show as broken pictures.
// Folders and links are left alone.
void RemoveEmptyStills(const std::u16string& folder) {
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((folder + u"/Still_*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            found.nFileSizeHigh == 0 && found.nFileSizeLow == 0 &&
            Ticks(found.ftLastWriteTime) < g_runStart && IsStillName(found.cFileName))
            DeleteFile((folder + u"/" + found.cFileName).c_str());
    } while (FindNextFile(find, &found));
    FindClose(find);
}

// The folder part of a still's path.
std::u16string FolderOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? u"." : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

StillWriter::StillWriter(HWND window, UINT message) : window_(window), message_(message) {
    thread_ = std::thread([this] { Run(); });
}

StillWriter::~StillWriter() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        warming_.reset();
    }
    wake_.notify_all();
    // Stills written but never taken stay in their files; only the window's word is missing.
    thread_.join();
    if (canvas_)
        DeleteObject(canvas_);
}

void StillWriter::Warm(std::u16string folder, std::unique_ptr<StillScene> scene) {
    {
        std::lock_guard lock(mutex_);
        warming_ = std::make_unique<Warming>(Warming{std::move(folder), std::move(scene)});
    }
    wake_.notify_all();
}

void StillWriter::Write(Still still) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(still));
    }
    wake_.notify_all();
}

void StillWriter::Wait() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return queue_.empty() && !warming_ && !busy_; });
}

std::vector<StillWriter::Still> StillWriter::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
}

// A killed run's half-written and never-written stills go once per folder; the stills written
// here need no look through the folder each: a failed write removes its own temporary file, and
// the window its own empty name.
void StillWriter::Sweep(std::u16string folder) {
    // The picture folder as Warm is given it and as a still's path holds it: one folder.
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();
    if (folder.empty() || !swept_.insert(folder).second)
        return;
    ms::RemoveStaleTempsIn(ms::NativePath(folder),
                           [](std::string_view name) { return IsStillName(ms::FromUtf8(name)); });
    RemoveEmptyStills(folder);
}

// The still composed into the kept canvas; a canvas of another size gives way to a new one.
HBITMAP StillWriter::Compose(const StillScene& scene) {
    HBITMAP bitmap = ComposeStill(scene, canvas_);
    if (bitmap && bitmap != canvas_) {
        if (canvas_)
            DeleteObject(canvas_);
        canvas_ = bitmap;
    }
    return bitmap;
}

void StillWriter::Prepare(Warming warming) {
    Sweep(warming.folder);
    StillScene* scene = warming.scene.get();
    if (!scene || scene->width <= 0 || scene->height <= 0)
        return;
    // A black frame of the capture size, in the kind of memory the frame grabber copies into.
    const BITMAPINFOHEADER header = FrameHeader(scene->width, scene->height);
    const int bytes = FrameRowBytes(header);
    FrameBytes rows(bytes > 0 ? static_cast<BYTE*>(ms::AllocateFrameBlock(bytes)) : nullptr);
    if (!rows)
        return;
    std::memset(rows.get(), 0, static_cast<size_t>(bytes));
    scene->frame.header = header;
    scene->frame.rows = std::move(rows);
    // The encoder's tables and work memory come in use, into a memory file.
    CanvasRows picture;
    CDibMemFile encoded;
    if (RowsOf(Compose(*scene), picture) && encoded.Open())
        EncodeStill(picture, true, &encoded);
    // The grabber's first copy for a still then goes into pages already in use.
    RecycleFrameBuffer(std::move(scene->frame.rows), bytes);
}

void StillWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // What is queued is written even when the writer ends.
        wake_.wait(lock, [this] { return ending_ || !queue_.empty() || warming_; });
        if (warming_) {
            Warming warming = std::move(*warming_);
            warming_.reset();
            busy_ = true;
            lock.unlock();
            Prepare(std::move(warming));
            lock.lock();
            busy_ = false;
            settled_.notify_all();
            continue;
        }
        if (queue_.empty())
            return;
        Still still = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        if (beforeWriteForTests)
            beforeWriteForTests(still);
        Sweep(FolderOf(still.target.path));
        HBITMAP bitmap = still.scene ? Compose(*still.scene) : nullptr;
        // The frame's rows, now composed, take the next still's copy.
        if (still.scene && still.scene->frame.rows)
            RecycleFrameBuffer(std::move(still.scene->frame.rows),
                               FrameRowBytes(still.scene->frame.header));
        still.scene.reset();
        still.written =
            WriteStillPicture(bitmap, still.target.path, still.target.jpeg, ms::StaleTemps::Leave);
        if (!still.written)
            still.reason = ms::LastErrorReason();
        lock.lock();
        done_.push_back(std::move(still));
        busy_ = false;
        settled_.notify_all();
        // Posted under the lock: the window's Take after it finds this still.
        if (window_)
            PostMessage(window_, message_, 0, 0);
    }
}
