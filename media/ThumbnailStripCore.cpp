#include "media/ThumbnailStripCore.h"

#include "imaging/AviReader.h"
#include "imaging/DibImage.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Handle.h"
#include "platform/win/core/WString.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Lists

ThumbnailItem* ThumbnailList::Append(std::u16string_view path, DWORD flags) {
    if (!FitsThumbnailList(path.size()))
        return nullptr;
    auto item = std::make_unique<ThumbnailItem>();
    std::copy_n(path.data(), path.size(), item->path);
    item->path[path.size()] = 0;
    item->flags = flags;
    items.push_back(std::move(item));
    return items.back().get();
}

ThumbnailItem* ThumbnailList::Find(DWORD mask) const {
    for (const auto& item : items)
        if ((item->flags & mask) == mask)
            return item.get();
    return nullptr;
}

int ThumbnailList::IndexOf(std::u16string_view path) const {
    for (int i = 0; i < Count(); ++i)
        if (path == items[static_cast<size_t>(i)]->path)
            return i;
    return -1;
}

bool ThumbnailList::IsSelected(int index) const {
    return index >= 0 && index < Count() &&
           (items[static_cast<size_t>(index)]->flags & kThumbSelected) == kThumbSelected;
}

void ThumbnailList::SelectOnly(int index) {
    ClearSelection();
    if (index >= 0 && index < Count())
        items[static_cast<size_t>(index)]->flags |= kThumbSelectedBit;
}

void ThumbnailList::ClearSelection() {
    for (auto& item : items)
        item->flags &= ~kThumbSelectedBit;
}

void ThumbnailList::RemoveAt(int index) {
    if (index >= 0 && index < Count())
        items.erase(items.begin() + index);
}

void ThumbnailList::Clear() {
    items.clear();
}

// ---- Folder scan

namespace {

// Whether the name's extension (from its last dot, any case) is one of `extensions`.
bool HasExtension(std::u16string_view name, std::initializer_list<std::u16string_view> extensions) {
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return std::find(extensions.begin(), extensions.end(), u"") != extensions.end();
    const std::u16string_view ext = name.substr(dot);
    for (std::u16string_view want : extensions) {
        if (want.size() != ext.size())
            continue;
        size_t i = 0;
        for (; i < ext.size(); ++i) {
            char16_t c = ext[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != want[i])
                break;
        }
        if (i == ext.size())
            return true;
    }
    return false;
}

} // namespace

// One listing of the folder and at most one stat per entry whose extension matches, relative
// to the open folder (a large picture folder costs what a `find` with stat costs); the order
// and the entries kept are those of FindFirstFile's "*.*" listing.
std::vector<std::u16string> ScanFolderFiles(std::u16string_view dir,
                                            std::initializer_list<std::u16string_view> extensions,
                                            bool pictureChecks) {
    const std::string native = ms::NativePath(dir.empty() ? std::u16string_view(u"/") : dir);
    DIR* d = ::opendir(native.c_str());
    if (!d)
        return {};
    const int fd = ::dirfd(d);
    const uid_t me = ::getuid();
    // The names kept and their folded forms (as _wcsicmp compares) in one pool, so that a
    // large folder costs no allocation per entry.
    std::u16string pool;
    std::string ascii; // plain ASCII names again as bytes, compared a block at a time
    struct Named {
        size_t at; // the name at pool[at], its folded form right after it
        size_t length;
        size_t bytes; // the same at ascii[bytes] for a plain ASCII name, else npos
    };
    std::vector<Named> names;
    std::u16string name;
    while (const struct dirent* e = ::readdir(d)) {
        const char* raw = e->d_name;
        const size_t length = std::strlen(raw);
        const bool plain = std::all_of(
            raw, raw + length, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        if (plain) {
            name.assign(raw, raw + length); // plain ASCII: nothing to convert
        } else {
            name = ms::FromUtf8(raw);
            // Names that are not UTF-8 could not be opened again by the name we would list.
            if (ms::ToUtf8(name) != raw)
                continue;
        }
        // A path the list cannot keep whole is left out: cut, it would name another file.
        if (!FitsThumbnailList(dir.size() + 1 + name.size()) || !HasExtension(name, extensions))
            continue;
        auto keep = [&] {
            names.push_back({pool.size(), name.size(), plain ? ascii.size() : std::string::npos});
            pool += name;
            for (char16_t ch : name)
                pool.push_back(ms::ToLower(ch));
            if (plain) {
                ascii.append(raw, length);
                for (size_t i = 0; i < length; ++i)
                    ascii.push_back(static_cast<char>(ms::ToLower(static_cast<WCHAR>(raw[i]))));
            }
        };
        if (!pictureChecks && e->d_type == DT_REG) {
            keep();
            continue;
        }
        struct stat st;
        const bool followed = ::fstatat(fd, raw, &st, 0) == 0;
        if (!followed && ::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            continue;
        if (pictureChecks) {
            // A file that cannot be read, or holds no more than a bitmap's info header, has no
            // picture to show. Our own file with its owner's read bit is readable; any other
            // file is asked about, as access() would answer.
            if (st.st_size <= 40)
                continue;
            const bool ours = followed && st.st_uid == me && (st.st_mode & S_IRUSR);
            if (!ours && ::faccessat(fd, raw, R_OK, 0) != 0)
                continue;
        }
        keep();
    }
    ::closedir(d);
    // _wcsicmp's order, then wcscmp's, with each name folded once.
    const std::u16string_view all(pool);
    const std::string_view bytes(ascii);
    std::sort(names.begin(), names.end(), [&](const Named& a, const Named& b) {
        if (a.bytes != std::string::npos && b.bytes != std::string::npos) {
            const auto foldedA = bytes.substr(a.bytes + a.length, a.length);
            const auto foldedB = bytes.substr(b.bytes + b.length, b.length);
            if (foldedA != foldedB)
                return foldedA < foldedB;
            return bytes.substr(a.bytes, a.length) < bytes.substr(b.bytes, b.length);
        }
        const auto foldedA = all.substr(a.at + a.length, a.length);
        const auto foldedB = all.substr(b.at + b.length, b.length);
        if (foldedA != foldedB)
            return foldedA < foldedB;
        return all.substr(a.at, a.length) < all.substr(b.at, b.length);
    });
    std::vector<std::u16string> out;
    out.reserve(names.size());
    for (const Named& n : names) {
        std::u16string path;
        path.reserve(dir.size() + 1 + n.length);
        path.append(dir).append(u"/").append(all.substr(n.at, n.length));
        out.push_back(std::move(path));
    }
    return out;
}

std::vector<std::u16string> ScanPictureFolder(std::u16string_view dir) {
    return ScanFolderFiles(dir, {u".bmp", u".jpg"}, true);
}

std::vector<std::u16string> ScanVideoFolder(std::u16string_view dir) {
    return ScanRecordingItems(dir, u".bmp", u".avi", [](const std::u16string& recording) {
        return RecordingHoldsFrame(recording);
    });
}

std::vector<std::u16string>
ScanRecordingItems(std::u16string_view dir, std::u16string_view pictureEnding,
                   std::u16string_view recordingEnding,
                   const std::function<bool(const std::u16string& recording)>& playable) {
    std::vector<std::u16string> files =
        ScanFolderFiles(dir, {pictureEnding, recordingEnding}, false);
    // The recordings that have their picture: the picture's name without its ending.
    std::unordered_set<std::u16string> pictured;
    for (const std::u16string& file : files) {
        const std::u16string_view name = file;
        if (EndsWithNoCase(name, pictureEnding) &&
            EndsWithNoCase(name.substr(0, name.size() - pictureEnding.size()), recordingEnding))
            pictured.insert(file.substr(0, file.size() - pictureEnding.size()));
    }
    std::vector<std::u16string> items;
    items.reserve(files.size());
    for (std::u16string& file : files) {
        if (!EndsWithNoCase(file, recordingEnding)) {
            items.push_back(std::move(file));
            continue;
        }
        // A recording without its picture (it could not be written: a full disk) stands where
        // the recording is, by its picture's name; one that does not play (a recording killed
        // before its first frame) has nothing to show.
        std::u16string picture = file + std::u16string(pictureEnding);
        if (!pictured.contains(file) && FitsThumbnailList(picture.size()) && playable(file))
            items.push_back(std::move(picture));
    }
    return items;
}

bool RecordingHoldsFrame(std::u16string_view path) {
    // The first whole frame answers: the scan runs before the main window shows.
    ms::avi::AviReader reader;
    return reader.Open(ms::NativePath(path), 1) && reader.Frames() > 0;
}

// ---- Geometry and scrolling

StripGeometry StripGeometry::FromClient(int clientWidth, int clientHeight) {
    StripGeometry g;
    g.slotWidth = (clientWidth - 100) / 6;
    g.slotHeight = clientHeight - 18;
    for (int i = 0; i < kThumbSlots; ++i) {
        RECT& r = g.slotRects[i];
        r.left = 16 + i * (g.slotWidth + 14);
        r.top = 9;
        r.right = r.left + g.slotWidth;
        r.bottom = 9 + g.slotHeight;
    }
    return g;
}

int StripGeometry::HitTest(POINT p, int n) const {
    n = std::min(n, kThumbSlots);
    for (int i = 0; i < n; ++i) {
        const RECT& r = slotRects[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return i;
    }
    return -1;
}

int ScrollTarget(int code, int first, int thumb, int rangeMax, int page) {
    // The last position that still shows a full page, where a bar with a page stops its thumb;
    // a view already beyond it is not moved left by a move to the right.
    const int last = std::max(rangeMax - std::max(page - 1, 0), 0);
    const int top = std::max(last, std::min(first, std::max(rangeMax, 0)));
    int v = first;
    switch (code) {
    case SB_LINELEFT:
        v -= 1;
        break;
    case SB_LINERIGHT:
        v += 1;
        break;
    case SB_PAGELEFT:
        v -= page;
        break;
    case SB_PAGERIGHT:
        v += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        v = thumb;
        break;
    case SB_LEFT:
        v = 0;
        break;
    case SB_RIGHT:
        v = top;
        break;
    case SB_ENDSCROLL:
        return -1;
    default:
        break;
    }
    return std::clamp(v, 0, top);
}

// ---- Thumbnails

namespace {

// Size and time of change of a file; false when it cannot be read, with `missing` set when it
// does not exist.
bool FileStamp(const std::string& native, long long& size, long long& mtime, bool& missing) {
    std::error_code ec;
    const std::filesystem::path p(native);
    const auto bytes = std::filesystem::file_size(p, ec);
    if (!ec) {
        const auto when = std::filesystem::last_write_time(p, ec);
        mtime = static_cast<long long>(when.time_since_epoch().count());
    }
    missing = ec == std::errc::no_such_file_or_directory;
    size = ec ? -1 : static_cast<long long>(bytes);
    return !ec;
}

unsigned Le16(const BYTE* p) {
    return p[0] | (p[1] << 8u);
}
DWORD Le32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// The most pixels the picture behind a thumbnail is decoded at. A run-length BMP of more, or a
// JPEG of more even at the decoder's smallest scale, is not drawn: a header alone must not cost
// hundreds of megabytes.
constexpr long long kMaxDecodePixels = 1ll << 25;

enum class PictureKind { Bmp, Jpeg, Png };

// What the file holds by its first bytes, whatever its name says; anything that is neither a
// JPEG nor a PNG goes to the BMP decoder, which takes bare device-independent bitmaps too.
PictureKind KindOf(const BYTE* head, size_t got) {
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return PictureKind::Jpeg;
    if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) == 0)
        return PictureKind::Png;
    return PictureKind::Bmp;
}

// Whether a BMP (with its file header or a bare bitmap) can be decoded within what its bytes
// hold, judged by the header alone: false when the header is of no form the decoder takes
// (width, height, bit count, compression), when uncompressed rows need more bytes than the
// file has (the decoder would draw the missing rows black; the strip shows no such picture at
// all), and for run-length rows when the file is too short to end each row (an end of line or
// of the picture takes two bytes) or the picture has more than kMaxDecodePixels pixels. Every
// factor is known to be in range before it is multiplied.
bool BmpFitsFile(const BYTE* head, size_t got, long long fileSize) {
    const bool fileHeader = got >= 2 && head[0] == 'B' && head[1] == 'M';
    const size_t at = fileHeader ? 14 : 0; // the info header
    if (got < at + 16)
        return false;
    const BYTE* info = head + at;
    const DWORD infoSize = Le32(info);
    long long width = 0, height = 0, palette = 0;
    unsigned bpp = 0;
    DWORD compression = 0;
    if (infoSize == 12) {
        width = Le16(info + 4);
        height = Le16(info + 6);
        bpp = Le16(info + 10);
        palette = bpp <= 8 ? (1ll << bpp) * 3 : 0;
    } else {
        if (infoSize < 40 || got < at + 40)
            return false;
        width = static_cast<LONG>(Le32(info + 4));
        height = static_cast<LONG>(Le32(info + 8));
        bpp = Le16(info + 14);
        compression = Le32(info + 16);
        const DWORD used = Le32(info + 32);
        if (bpp > 32)
            return false;
        palette = (used ? used : (bpp <= 8 ? 1u << bpp : 0)) * 4ll;
        if (compression == BI_BITFIELDS && infoSize == 40)
            palette += 12; // the three colour masks
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    const bool runLength = compression == BI_RLE8 || compression == BI_RLE4;
    const bool known = compression == BI_RGB || (runLength && bpp <= 8) ||
                       (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32));
    if (!known || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const long long rows = height < 0 ? -height : height;
    const DWORD offBits = fileHeader ? Le32(head + 10) : 0;
    const long long start = offBits ? offBits : static_cast<long long>(at) + infoSize + palette;
    const long long data = fileSize - start;
    if (data <= 0)
        return false;
    if (runLength)
        return rows <= data / 2 && width <= kMaxDecodePixels / rows;
    // width < 2^31 and bpp <= 32: the stride fits; the product with the rows is checked.
    const long long stride = (static_cast<long long>(bpp) * width + 31) / 32 * 4;
    long long bytes = 0;
    return !__builtin_mul_overflow(stride, rows, &bytes) && bytes <= data;
}

// Decodes the file as `type`, without trying other formats when it is none.
bool DecodeAs(CDibImage& image, const std::string& native, DWORD type) {
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return false;
    const bool ok = image.Decode(f, type);
    std::fclose(f);
    return ok;
}

} // namespace

// What a thumbnail costs follows its slot, whatever the shape of the picture.
void ReduceThumbnail(const CDibImage& image, int minWidth, int minHeight, ThumbPicture& out) {
    const int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
    const int fx = std::max(1, w / std::max(minWidth, 1));
    const int fy = std::max(1, h / std::max(minHeight, 1));
    const int tw = std::max(1, w / fx), th = std::max(1, h / fy);
    const size_t stride = (static_cast<size_t>(tw) * 3 + 3) & ~size_t{3};
    out.bits.assign(stride * static_cast<size_t>(th), 0);
    const bool direct = image.GetBpp() == 24 && !image.HasPalette();
    const unsigned long long area = static_cast<unsigned long long>(fx) * fy;
    for (int ty = 0; ty < th; ++ty) {
        BYTE* dst = out.bits.data() + stride * static_cast<size_t>(ty);
        for (int tx = 0; tx < tw; ++tx) {
            unsigned long long sum[3] = {0, 0, 0};
            for (int dy = 0; dy < fy; ++dy) {
                const int y = ty * fy + dy;
                if (direct) {
                    const BYTE* row =
                        image.GetBits(static_cast<DWORD>(y)) + 3 * static_cast<size_t>(tx) * fx;
                    for (int dx = 0; dx < fx; ++dx, row += 3) {
                        sum[0] += row[0];
                        sum[1] += row[1];
                        sum[2] += row[2];
                    }
                } else {
                    for (int dx = 0; dx < fx; ++dx) {
                        const RGBQUAD c = image.GetPixelColor(tx * fx + dx, y, false);
                        sum[0] += c.rgbBlue;
                        sum[1] += c.rgbGreen;
                        sum[2] += c.rgbRed;
                    }
                }
            }
            for (int c = 0; c < 3; ++c)
                dst[3 * tx + c] = static_cast<BYTE>(sum[c] / area);
        }
    }
    BITMAPINFOHEADER& bh = out.info.bmiHeader;
    bh = BITMAPINFOHEADER{};
    bh.biSize = sizeof(BITMAPINFOHEADER);
    bh.biWidth = tw;
    bh.biHeight = th;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    bh.biCompression = BI_RGB;
    bh.biSizeImage = static_cast<DWORD>(out.bits.size());
}

namespace {

// The JPEG scaling denominator (8, 4, 2 or 1) to decode at: the largest that keeps the picture
// over the slot, made larger while the decoded picture would have more than kMaxDecodePixels;
// 0 when even an eighth of the picture has more (a header that claims tens of thousands of
// pixels each way).
BYTE JpegScaleFor(const std::string& native, int minWidth, int minHeight) {
    CDibImage probe(DIBIMAGE_TYPE_JPG);
    probe.SetEscape(-1); // dimensions only
    if (!DecodeAs(probe, native, DIBIMAGE_TYPE_JPG))
        return 1;
    const long long w = probe.GetWidth(), h = probe.GetHeight();
    auto pixels = [&](long long d) { return ((w + d - 1) / d) * ((h + d - 1) / d); };
    long long d = 1;
    for (long long larger : {2, 4, 8})
        if (w / larger >= minWidth && h / larger >= minHeight)
            d = larger;
    while (d < 8 && pixels(d) > kMaxDecodePixels)
        d *= 2;
    return pixels(d) > kMaxDecodePixels ? 0 : static_cast<BYTE>(d);
}

} // namespace

ThumbStatus DecodeThumbnail(std::u16string_view pathView, int minWidth, int minHeight,
                            ThumbPicture& out) {
    const std::u16string path(pathView);
    const bool jpeg = EndsWithNoCase(path, u"jpg");
#ifdef DIBIMAGE_SUPPORT_PNG
    const bool png = EndsWithNoCase(path, u"png");
#else
    const bool png = false;
#endif
    if (!jpeg && !png && !EndsWithNoCase(path, u"bmp"))
        return ThumbStatus::NotDrawable;
    const std::string native = ms::NativePath(path);
    long long size = 0, mtime = 0;
    bool missing = false;
    if (!FileStamp(native, size, mtime, missing))
        return missing ? ThumbStatus::Missing : ThumbStatus::NotDrawable;
    if (size <= 40)
        return ThumbStatus::NotDrawable;

    // The decoder is chosen by what the file holds, so that a picture under another format's
    // name passes the same checks.
    BYTE head[64] = {};
    size_t got = 0;
    if (std::FILE* f = std::fopen(native.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    DWORD type = DIBIMAGE_TYPE_BMP;
    BYTE scale = 1;
    switch (KindOf(head, got)) {
    case PictureKind::Png:
#ifdef DIBIMAGE_SUPPORT_PNG
        type = DIBIMAGE_TYPE_PNG;
        break;
#else
        return ThumbStatus::NotDrawable;
#endif
    case PictureKind::Jpeg:
        type = DIBIMAGE_TYPE_JPG;
        scale = JpegScaleFor(native, minWidth, minHeight);
        if (!scale)
            return ThumbStatus::NotDrawable;
        break;
    case PictureKind::Bmp:
        if (!BmpFitsFile(head, got, size))
            return ThumbStatus::NotDrawable;
        break;
    }
    CDibImage image(type);
    if (type == DIBIMAGE_TYPE_JPG)
        image.SetJpegScale(scale);
    if (!DecodeAs(image, native, type) || !image.IsValid() || image.GetWidth() == 0 ||
        image.GetHeight() == 0)
        return ThumbStatus::NotDrawable;
    ReduceThumbnail(image, minWidth, minHeight, out);
    return ThumbStatus::Drawable;
}

const ThumbPicture* ThumbnailCache::Get(std::u16string_view pathView, int minWidth, int minHeight,
                                        ThumbStatus* status) {
    ThumbStatus dummy;
    ThumbStatus& result = status ? *status : dummy;
    const std::u16string path(pathView);
    long long size = 0, mtime = 0;
    bool missing = false;
    if (!FileStamp(ms::NativePath(path), size, mtime, missing)) {
        Forget(path);
        result = missing ? ThumbStatus::Missing : ThumbStatus::NotDrawable;
        return nullptr;
    }
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.size == size && it->second.mtime == mtime &&
        it->second.minWidth == minWidth && it->second.minHeight == minHeight) {
        order_.splice(order_.begin(), order_, it->second.use);
        result = it->second.drawable ? ThumbStatus::Drawable : ThumbStatus::NotDrawable;
        return it->second.drawable ? &it->second.picture : nullptr;
    }
    ThumbPicture picture;
    ++decodes_;
    const ThumbStatus decoded = DecodeThumbnail(path, minWidth, minHeight, picture);
    if (decoded == ThumbStatus::Missing) {
        Forget(path);
        result = decoded;
        return nullptr;
    }
    Entry& e = Store(path, size, mtime, minWidth, minHeight, decoded == ThumbStatus::Drawable,
                     std::move(picture));
    result = decoded;
    return e.drawable ? &e.picture : nullptr;
}

void ThumbnailCache::Put(std::u16string_view pathView, int minWidth, int minHeight,
                         ThumbPicture picture) {
    const std::u16string path(pathView);
    long long size = 0, mtime = 0;
    bool missing = false;
    if (FileStamp(ms::NativePath(path), size, mtime, missing))
        Store(path, size, mtime, minWidth, minHeight, true, std::move(picture));
}

ThumbnailCache::Entry& ThumbnailCache::Store(const std::u16string& path, long long size,
                                             long long mtime, int minWidth, int minHeight,
                                             bool drawable, ThumbPicture picture) {
    auto it = entries_.find(path);
    if (it == entries_.end()) {
        order_.push_front(path);
        it = entries_.emplace(path, Entry{}).first;
        it->second.use = order_.begin();
    } else {
        order_.splice(order_.begin(), order_, it->second.use);
    }
    Entry& e = it->second;
    e.size = size;
    e.mtime = mtime;
    e.minWidth = minWidth;
    e.minHeight = minHeight;
    e.drawable = drawable;
    e.picture = std::move(picture);
    // The entry just stored is the most recently used: it is never the one let go.
    while (entries_.size() > capacity_ && order_.size() > 1) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
    return e;
}

void ThumbnailCache::Forget(std::u16string_view pathView) {
    auto it = entries_.find(std::u16string(pathView));
    if (it == entries_.end())
        return;
    order_.erase(it->second.use);
    entries_.erase(it);
}

void ThumbnailCache::Clear() {
    entries_.clear();
    order_.clear();
}

bool FileGone(std::u16string_view path) {
    const std::u16string name(path);
    if (GetFileAttributes(name.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool DeletionAllowed(std::u16string_view path) {
    const std::string native = ms::NativePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0)
        return true; // nothing there to refuse
    if (S_ISDIR(st.st_mode)) {
        ms::SetLastErrorFromErrno(EISDIR);
        return false;
    }
    const size_t slash = native.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : native.substr(0, std::max<size_t>(slash, 1));
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        ms::SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool SameFolder(std::u16string_view a, std::u16string_view b) {
    auto trim = [](std::u16string_view s) {
        while (s.size() > 1 && s.back() == u'/')
            s.remove_suffix(1);
        return s;
    };
    a = trim(a);
    b = trim(b);
    if (ms::SameNoCase(a, b))
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(ms::NativePath(a), ms::NativePath(b), ec) && !ec;
}

bool EndsWithNoCase(std::u16string_view path, std::u16string_view tail) {
    if (path.size() < tail.size())
        return false;
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    for (size_t i = 0; i < tail.size(); ++i) {
        if (lower(path[path.size() - tail.size() + i]) != lower(tail[i]))
            return false;
    }
    return true;
}
