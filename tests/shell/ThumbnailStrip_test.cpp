// The thumbnail strip: the folder scan, slot geometry, scrolling and thumbnail decoding on
// their own; then the strip inside Tessary's main window (bound to the list 1002) with its
// selection, appending, the file actions and the main window's file commands.
#include "kit/SaveFolders.h"
#include "shell/MicroscopeDlg.h"
#include "shell/ThumbnailStrip.h"

#include "imaging/AviWriter.h"
#include "imaging/DibImage.h"
#include "media/AviPlayerDlg.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"

#include "tests/support/ChosenItemSaved.h"
#include "tests/support/MailStrip.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pump.h"
#include "tests/support/SelectionFrame.h"
#include "tests/support/ShownBoxes.h"
#include "tests/support/SolidPicture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UnwritablePlaces.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <opencv2/videoio.hpp>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::u16string U(const fs::path& p) {
    return ms::FromUtf8(p.string());
}

COLORREF ColourOf(int i) {
    return RGB(30 + 25 * i, 220 - 25 * i, 90 + 10 * i);
}

using mstest::WriteSolidPicture;

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

fs::path ScratchDir(const char* name) {
    const fs::path dir = fs::path(std::getenv("HOME")) / "scratch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A recording of `frames` frames, written as the program writes one.
void WriteRecording(const fs::path& path, int frames) {
    ms::avi::AviWriter writer;
    ms::avi::AviWriter::Format format;
    format.width = 32;
    format.height = 24;
    ASSERT_TRUE(writer.Open(path.string(), format));
    const std::vector<uint8_t> rows(32 * 3 * 24, 0x80);
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(writer.WriteFrame(rows.data(), static_cast<long>(rows.size()), 32 * 3));
    ASSERT_TRUE(writer.Close());
}

// What a card holds of a recording whose writer was killed: its first `frames` frames (as
// WriteRecording writes them), the RIFF and movi sizes still zero, then `zeros` zero bytes.
void KillRecording(const fs::path& path, int frames, uintmax_t zeros) {
    const uintmax_t end = 224 + static_cast<uintmax_t>(frames) * (8 + 32 * 3 * 24);
    fs::resize_file(path, end);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    for (const std::streamoff at : {4, 216})
        file.seekp(at).write("\0\0\0\0", 4);
    file.close();
    fs::resize_file(path, end + zeros);
}

// The bytes this process has read, as the kernel counts them.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// ---- Without a window

TEST(ThumbnailScan, ListsPicturesAndVideosByName) {
    const fs::path dir = ScratchDir("scan");
    WriteSolidPicture(dir / "b.bmp", 64, 48, ColourOf(0), DIBIMAGE_TYPE_BMP);
    WriteSolidPicture(dir / "x.JPG", 64, 48, ColourOf(1), DIBIMAGE_TYPE_JPG);
    WriteSolidPicture(dir / "A.Bmp", 64, 48, ColourOf(2), DIBIMAGE_TYPE_BMP);
    WriteBytes(dir / "tiny.bmp", std::string(40, 'B'));
    WriteBytes(dir / "notes.txt", "not a picture");
    fs::create_directories(dir / "folder.jpg");
    WriteBytes(dir / "clip.avi", "RIFF");
    WriteBytes(dir / "clip.avi.bmp", std::string(100, 'B'));
    const auto pictures = ScanPictureFolder(U(dir));
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0], U(dir / "A.Bmp"));
    EXPECT_EQ(pictures[1], U(dir / "b.bmp"));
    EXPECT_EQ(pictures[2], U(dir / "clip.avi.bmp")) << "a picture by its name, of any size > 40";
    EXPECT_EQ(pictures[3], U(dir / "x.JPG"));
    // Videos: every "*.bmp", with no size test.
    const auto videos = ScanVideoFolder(U(dir));
    ASSERT_EQ(videos.size(), 4u);
    EXPECT_EQ(videos[3], U(dir / "tiny.bmp"));
    EXPECT_TRUE(ScanPictureFolder(U(dir / "none")).empty());
}

// The order is _wcsicmp's (case folded, also beyond ASCII), names equal but for case by their
// code units.
TEST(ThumbnailScan, NamesInFoldedOrder) {
    const fs::path dir = ScratchDir("scan-order");
    const char* names[] = {
        "b.bmp", "a.bmp",  "A.bmp", "_x.bmp", "\xC3\x84.bmp" /* Ä */, "\xC3\xA0.bmp" /* à */,
        "B.JPG", "[1].bmp"};
    for (const char* name : names)
        WriteBytes(dir / name, std::string(100, 'B'));
    std::vector<std::u16string> want;
    for (const char* name :
         {"[1].bmp", "_x.bmp", "A.bmp", "a.bmp", "b.bmp", "B.JPG", "\xC3\xA0.bmp", "\xC3\x84.bmp"})
        want.push_back(U(dir) + u"/" + ms::FromUtf8(name));
    EXPECT_EQ(ScanPictureFolder(U(dir)), want);
}

// A picture is listed through a link to it; a link to nothing, or a file nobody may read, has
// no picture. The video list keeps any "*.bmp" entry that is not a folder.
TEST(ThumbnailScan, LinksAndUnreadableFiles) {
    const fs::path dir = ScratchDir("scan-links");
    WriteSolidPicture(dir / "real.bmp", 64, 48, ColourOf(0), DIBIMAGE_TYPE_BMP);
    fs::create_symlink(dir / "real.bmp", dir / "link.bmp");
    fs::create_symlink(dir / "gone-with-a-name-longer-than-forty-bytes.bmp", dir / "broken.bmp");
    fs::create_directories(dir / "sub");
    fs::create_directory_symlink(dir / "sub", dir / "folder.bmp");
    WriteSolidPicture(dir / "locked.jpg", 64, 48, ColourOf(1), DIBIMAGE_TYPE_JPG);
    fs::permissions(dir / "locked.jpg", fs::perms::none);
    const bool root = ::geteuid() == 0; // reads any file
    const auto pictures = ScanPictureFolder(U(dir));
    ASSERT_EQ(pictures.size(), root ? 3u : 2u);
    EXPECT_EQ(pictures[0], U(dir / "link.bmp"));
    EXPECT_EQ(pictures.back(), U(dir / "real.bmp"));
    const auto videos = ScanVideoFolder(U(dir));
    ASSERT_EQ(videos.size(), 3u);
    EXPECT_EQ(videos[0], U(dir / "broken.bmp"));
    fs::permissions(dir / "locked.jpg", fs::perms::owner_all);
}

// A list keeps an item's whole path within MAX_PATH: a longer one, cut, would name another file.
// The scan leaves such a file out, and no list takes one.
TEST(ThumbnailScan, APathTheListCannotKeepWholeIsLeftOut) {
    const fs::path dir = ScratchDir("scan-long");
    const std::u16string folder = U(dir);
    ASSERT_LT(folder.size() + 6, 259u);
    const auto nameOf = [&](size_t pathLength) {
        return std::string(pathLength - folder.size() - 5, 'L') + ".bmp";
    };
    WriteBytes(dir / nameOf(259), std::string(100, 'B'));
    WriteBytes(dir / nameOf(260), std::string(100, 'B'));
    const std::u16string fits = folder + u"/" + ms::FromUtf8(nameOf(259));
    EXPECT_EQ(ScanVideoFolder(folder), std::vector<std::u16string>{fits});

    ThumbnailList list;
    list.Append(fits, kThumbListed);
    list.Append(folder + u"/" + ms::FromUtf8(nameOf(260)), kThumbListed);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(std::u16string(list.items[0]->path), fits);
}

// A recording whose first-frame picture is missing (it could not be written) is listed by the
// picture's name where the recording stands, once, when it holds a frame; a recording with its
// picture is listed by that picture, whatever the case of its ending; a pipe by a recording's
// name, with no writer, is not waited for.
TEST(ThumbnailScan, ARecordingWithoutItsPictureIsListedWhenItHoldsAFrame) {
    const fs::path dir = ScratchDir("scan-recordings");
    WriteRecording(dir / "a.avi", 2);
    WriteBytes(dir / "a.avi.bmp", std::string(100, 'B'));
    WriteRecording(dir / "b.avi", 2);
    WriteRecording(dir / "c.avi", 1);
    WriteBytes(dir / "c.avi.BMP", std::string(100, 'B'));
    WriteRecording(dir / "d.avi", 0);
    WriteBytes(dir / "e.avi", "RIFF, no frame");
    WriteBytes(dir / "f.avi", "");
    ASSERT_EQ(::mkfifo((dir / "g.avi").c_str(), 0600), 0);
    EXPECT_EQ(ScanVideoFolder(U(dir)),
              (std::vector<std::u16string>{U(dir / "a.avi.bmp"), U(dir / "b.avi.bmp"),
                                           U(dir / "c.avi.BMP")}));
}

// The scan runs before the main window shows: a recording without its picture is read up to its
// first frame, whatever follows it (more frames, or zeros to the end of a killed recording).
TEST(ThumbnailScan, ARecordingIsReadNoFurtherThanItsFirstFrame) {
    const fs::path dir = ScratchDir("scan-first-frame");
    WriteRecording(dir / "frames.avi", 2000);
    KillRecording(dir / "frames.avi", 2000, 0);
    WriteRecording(dir / "zeros.avi", 1);
    KillRecording(dir / "zeros.avi", 1, 1 << 20);
    WriteRecording(dir / "none.avi", 0);
    KillRecording(dir / "none.avi", 0, 1 << 20);
    const long long before = BytesRead();
    EXPECT_EQ(ScanVideoFolder(U(dir)),
              (std::vector<std::u16string>{U(dir / "frames.avi.bmp"), U(dir / "zeros.avi.bmp")}));
    EXPECT_LT(BytesRead() - before, 64 * 1024);
}

TEST(ThumbnailGeometry, SlotsAndHitTest) {
    const StripGeometry g = StripGeometry::FromClient(640, 96);
    EXPECT_EQ(g.slotWidth, 90);
    EXPECT_EQ(g.slotHeight, 78);
    EXPECT_EQ(g.slotRects[5].left, 16 + 5 * 104);
    struct Case {
        POINT p;
        int n, slot;
    };
    const Case cases[] = {
        {{16, 9}, 6, 0},    {{15, 9}, 6, -1},  {{106, 9}, 6, -1},  {{105, 86}, 6, 0},
        {{105, 87}, 6, -1}, {{120, 40}, 6, 1}, {{120, 40}, 1, -1}, {{536, 40}, 6, 5},
        {{100, 2}, 6, -1},  {{16, 9}, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.HitTest(c.p, c.n), c.slot) << c.p.x << "," << c.p.y << " n " << c.n;
}

// The first visible item stays within 0 .. max - page + 1, as the bar's own position does: at
// the end of the list a page is still full.
TEST(ThumbnailScroll, CodesClampToTheLastFullPage) {
    struct Case {
        int code, first, thumb, max, page, want;
    };
    const Case cases[] = {
        // Ten items, a page of six: the last full page starts at 4.
        {SB_LINERIGHT, 3, 0, 9, 6, 4},
        {SB_LINERIGHT, 4, 0, 9, 6, 4},
        {SB_LINELEFT, 0, 0, 9, 6, 0},
        {SB_PAGERIGHT, 2, 0, 9, 6, 4},
        {SB_PAGELEFT, 4, 0, 9, 6, 0},
        {SB_THUMBTRACK, 0, 3, 9, 6, 3},
        {SB_THUMBPOSITION, 0, 12, 9, 6, 4},
        {SB_LEFT, 4, 0, 9, 6, 0},
        {SB_RIGHT, 0, 0, 9, 6, 4},
        {SB_ENDSCROLL, 3, 0, 9, 6, -1},
        {99, 3, 0, 9, 6, 3},
        // A list that fits in its page does not move.
        {SB_LINERIGHT, 0, 0, 5, 6, 0},
        {SB_RIGHT, 0, 0, 5, 6, 0},
        // Rows of the file list: four rows, three to a page.
        {SB_LINEDOWN, 1, 0, 3, 3, 1},
        {SB_BOTTOM, 0, 0, 3, 3, 1},
        // No page: every position of the range.
        {SB_LINERIGHT, 2, 0, 3, 0, 3},
        // A view left beyond the last full page: a move right keeps it, a move left goes left.
        {SB_LINERIGHT, 2, 0, 6, 6, 2},
        {SB_PAGERIGHT, 2, 0, 6, 6, 2},
        {SB_RIGHT, 2, 0, 6, 6, 2},
        {SB_LINELEFT, 2, 0, 6, 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollTarget(c.code, c.first, c.thumb, c.max, c.page), c.want)
            << "code " << c.code << " first " << c.first << " max " << c.max;
    EXPECT_EQ(ScrollMax(0), 5);
    EXPECT_EQ(ScrollMax(6), 5);
    EXPECT_EQ(ScrollMax(7), 6);
}

TEST(ThumbnailDecode, ReducedSizeAndBadFiles) {
    const fs::path dir = ScratchDir("decode");
    ThumbPicture pic;
    // A large JPEG is decoded at an eighth, still covering the slot, then averaged down.
    WriteSolidPicture(dir / "big.jpg", 1600, 1200, RGB(200, 40, 10), DIBIMAGE_TYPE_JPG);
    ASSERT_EQ(DecodeThumbnail(U(dir / "big.jpg"), 90, 78, pic), ThumbStatus::Drawable);
    EXPECT_EQ(pic.Width(), 100);
    EXPECT_EQ(pic.Height(), 150);
    // A BMP is averaged down by a whole factor each way, its colour kept.
    WriteSolidPicture(dir / "vga.bmp", 640, 480, RGB(10, 120, 230), DIBIMAGE_TYPE_BMP);
    ASSERT_EQ(DecodeThumbnail(U(dir / "vga.bmp"), 90, 78, pic), ThumbStatus::Drawable);
    EXPECT_EQ(pic.Width(), 91);
    EXPECT_EQ(pic.Height(), 80);
    EXPECT_EQ(pic.bits[0], 230);
    EXPECT_EQ(pic.bits[1], 120);
    EXPECT_EQ(pic.bits[2], 10);

    // A BMP cut short: its header asks for rows the file does not hold, so it is not drawn.
    std::ifstream in(dir / "vga.bmp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    WriteBytes(dir / "cut.bmp", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(DecodeThumbnail(U(dir / "cut.bmp"), 90, 78, pic), ThumbStatus::NotDrawable);
    // A header claiming a huge picture in a small file.
    std::string huge = bytes.substr(0, 2000);
    huge[18] = '\xFF';
    huge[19] = '\xFF';
    huge[22] = '\xFF';
    huge[23] = '\x7F';
    WriteBytes(dir / "huge.bmp", huge);
    EXPECT_EQ(DecodeThumbnail(U(dir / "huge.bmp"), 90, 78, pic), ThumbStatus::NotDrawable);
    // A JPEG frame header claiming 65535 x 65535 pixels: not decoded even at an eighth.
    std::ifstream jin(dir / "big.jpg", std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(jin)), {});
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");
    WriteBytes(dir / "claims.jpg", jpeg.substr(0, 4000));
    EXPECT_EQ(DecodeThumbnail(U(dir / "claims.jpg"), 90, 78, pic), ThumbStatus::NotDrawable);
    WriteBytes(dir / "garbage.jpg", std::string(5000, 'x'));
    EXPECT_EQ(DecodeThumbnail(U(dir / "garbage.jpg"), 90, 78, pic), ThumbStatus::NotDrawable);
    EXPECT_EQ(DecodeThumbnail(U(dir / "gone.jpg"), 90, 78, pic), ThumbStatus::Missing);
    EXPECT_EQ(DecodeThumbnail(U(dir / "notes.txt"), 90, 78, pic), ThumbStatus::NotDrawable);
}

// A BMP of its two headers (the info header in its 40-byte form) and zeros up to `fileSize`
// bytes: the files below are what their headers claim, not their pixels.
static std::string BmpHeaders(uint32_t width, uint32_t height, uint16_t bpp, uint32_t compression,
                              size_t fileSize) {
    std::string b(std::max<size_t>(fileSize, 54), '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(fileSize), 4);
    put(10, 54 + (bpp <= 8 ? 4u << bpp : 0u), 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bpp, 2);
    put(30, compression, 4);
    b.resize(fileSize);
    return b;
}

// A thumbnail costs memory by its slot, not by what a header claims: headers that the file's
// bytes cannot fill are refused before anything is decoded, with no arithmetic overflowing on
// the way, and what is drawn is reduced to the slot each way.
TEST(ThumbnailDecode, HeadersClaimingMoreThanTheFileHolds) {
    const fs::path dir = ScratchDir("claims");
    ThumbPicture pic;
    // Run-length rows, 9 x 16,777,222 pixels in 1,115 bytes: each row needs two bytes at least.
    const std::string tall = BmpHeaders(9, 16777222, 8, BI_RLE8, 1115);
    // A header of unknown size read as the 40-byte form: a width and bit count far outside the
    // format, uncompressed.
    std::string wild(62, '\xAD');
    wild[0] = 'B';
    wild[1] = 'M';
    wild.replace(30, 4, std::string(4, '\0'));
    // Uncompressed rows of 2^31 - 1 pixels at 32 bits: the file size times 2^31 rows.
    const std::string wide = BmpHeaders(0x7FFFFFFF, 0x7FFFFFFF, 32, BI_RGB, 600);
    // A run-length picture of 2^20 x 64 pixels: rows the file can end, but too many pixels.
    const std::string broad = BmpHeaders(1u << 20, 64, 8, BI_RLE8, 1078 + 128);
    const struct {
        const char* name;
        const std::string& bytes;
    } refused[] = {{"tall.bmp", tall},
                   {"tall.jpg", tall},
                   {"wild.bmp", wild},
                   {"wide.bmp", wide},
                   {"broad.bmp", broad}};
    for (const auto& c : refused) {
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_EQ(DecodeThumbnail(U(dir / c.name), 90, 78, pic), ThumbStatus::NotDrawable)
            << c.name;
    }

    // A sound run-length picture is drawn: 16 x 4 pixels of palette entry 1, one run a row.
    std::string rle = BmpHeaders(16, 4, 8, BI_RLE8, 1078);
    rle[54 + 4 + 0] = '\x20'; // entry 1: blue 0x20, green 0x40, red 0x60
    rle[54 + 4 + 1] = '\x40';
    rle[54 + 4 + 2] = '\x60';
    for (int row = 0; row < 4; ++row)
        rle += std::string("\x10\x01\x00\x00", 4);
    rle += std::string("\x00\x01", 2);
    WriteBytes(dir / "rle.bmp", rle);
    ASSERT_EQ(DecodeThumbnail(U(dir / "rle.bmp"), 90, 78, pic), ThumbStatus::Drawable);
    EXPECT_EQ(pic.Width(), 16);
    EXPECT_EQ(pic.Height(), 4);
    EXPECT_EQ(pic.bits[0], 0x20);
    EXPECT_EQ(pic.bits[2], 0x60);

    // A picture 8 pixels wide and 4,000 high is reduced where it is large.
    WriteSolidPicture(dir / "narrow.bmp", 8, 4000, RGB(10, 120, 230), DIBIMAGE_TYPE_BMP);
    ASSERT_EQ(DecodeThumbnail(U(dir / "narrow.bmp"), 90, 78, pic), ThumbStatus::Drawable);
    EXPECT_EQ(pic.Width(), 8);
    EXPECT_EQ(pic.Height(), 78);
    // So is a JPEG whose frame claims 300 x 65,000 pixels in a few kilobytes.
    WriteSolidPicture(dir / "base.jpg", 320, 240, RGB(200, 40, 10), DIBIMAGE_TYPE_JPG);
    std::ifstream in(dir / "base.jpg", std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg.replace(sof + 5, 4, std::string("\xFD\xE8\x01\x2C", 4));
    WriteBytes(dir / "long.jpg", jpeg);
    ASSERT_EQ(DecodeThumbnail(U(dir / "long.jpg"), 90, 78, pic), ThumbStatus::Drawable);
    EXPECT_LT(pic.Width(), 180);
    EXPECT_LT(pic.Height(), 156);
}

TEST(ThumbnailDecode, CacheDecodesOnceUntilTheFileChanges) {
    const fs::path dir = ScratchDir("cache");
    ThumbnailCache cache(2);
    for (int i = 0; i < 3; ++i)
        WriteSolidPicture(dir / ("p" + std::to_string(i) + ".bmp"), 180, 156, ColourOf(i),
                          DIBIMAGE_TYPE_BMP);
    const std::u16string p0 = U(dir / "p0.bmp");
    ASSERT_TRUE(cache.Get(p0, 90, 78));
    ASSERT_TRUE(cache.Get(p0, 90, 78));
    EXPECT_EQ(cache.Decodes(), 1);
    // Replaced on disk (another size): decoded again.
    WriteSolidPicture(dir / "p0.bmp", 360, 312, ColourOf(5), DIBIMAGE_TYPE_BMP);
    const ThumbPicture* again = cache.Get(p0, 90, 78);
    ASSERT_TRUE(again);
    EXPECT_EQ(cache.Decodes(), 2);
    EXPECT_EQ(again->bits[0], GetBValue(ColourOf(5)));
    // The oldest goes when the cache is full.
    cache.Get(U(dir / "p1.bmp"), 90, 78);
    cache.Get(U(dir / "p2.bmp"), 90, 78);
    EXPECT_EQ(cache.Size(), 2u);
    cache.Get(p0, 90, 78);
    EXPECT_EQ(cache.Decodes(), 5);
    fs::remove(dir / "p0.bmp");
    ThumbStatus status;
    EXPECT_FALSE(cache.Get(p0, 90, 78, &status));
    EXPECT_EQ(status, ThumbStatus::Missing);
}

// ---- In the main window

// The main window with the two hand-overs recorded instead of opening their windows.
class CStripTestDlg : public CMicroscopeDlg {
public:
    std::vector<std::u16string> opened, played;
    bool realPlayer = false;

protected:
    void OpenPhotoMeasureWindow(LPCWSTR path) override { opened.emplace_back(path); }
    void RunVideoPlayer(LPCWSTR path) override {
        played.emplace_back(path);
        if (realPlayer)
            CMicroscopeDlg::RunVideoPlayer(path);
    }
};

class StripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        g_listShowsPictures = 1;
        // A save folder chosen in an earlier test is remembered beside the program, where the
        // main window would read it back: every test starts from the default folders.
        fs::remove(fs::path(ms::ToUtf8(ms::ProgramDataDir())) / "folderpath.dat");
        const fs::path base = fs::path(std::getenv("HOME")) / "Documents" / "Tessary files";
        pictures_ = base / "Picture";
        videos_ = base / "Video";
        fs::remove_all(base);
        fs::create_directories(pictures_);
        fs::create_directories(videos_);
        other_ = ScratchDir("elsewhere");
    }
    void TearDown() override {
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
        EXPECT_EQ(g_thumbnailView, nullptr);
        ms::test::ResetSeams();
    }
    void Pictures(int n, int w = 640, int h = 480) {
        for (int i = 0; i < n; ++i)
            WriteSolidPicture(Picture(i), w, h, ColourOf(i), DIBIMAGE_TYPE_BMP);
    }
    fs::path Picture(int i) const { return pictures_ / ("pic" + std::to_string(i) + ".bmp"); }
    void Video(const std::string& name, COLORREF c) {
        WriteBytes(videos_ / name, "RIFF recording");
        WriteSolidPicture(videos_ / (name + ".bmp"), 640, 480, c, DIBIMAGE_TYPE_BMP);
    }
    CThumbnailView& Open() {
        dlg_ = std::make_unique<CStripTestDlg>();
        EXPECT_TRUE(dlg_->Create(IDD_MAIN));
        // No calibration reminder: its box would come between a command and its messages.
        dlg_->KillTimer(TIMER_STARTUP_PROMPT);
        ms::test::Pump(6);
        EXPECT_TRUE(g_thumbnailView);
        return *g_thumbnailView;
    }
    HWND Strip() const { return g_thumbnailView->m_hWnd; }
    POINT ScreenOf(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(Strip(), &p);
        return p;
    }
    // A click of the main window's input hook at a client point of the strip.
    void Click(UINT message, int x, int y) {
        MSG msg{};
        msg.hwnd = Strip();
        msg.message = message;
        msg.lParam = MAKELPARAM(x, y);
        msg.pt = ScreenOf(x, y);
        dlg_->Strip().OnMouse(msg);
        ms::test::Pump();
    }
    // Anew for one case of a table: the folders emptied (and writable), two pictures and the
    // recordings a.avi and b.avi, the strip on the pictures or the videos, its first item
    // clicked.
    CThumbnailView& FreshStripWithFirstSelected(bool videos) {
        ms::test::ResetSeams();
        for (const fs::path& dir : {pictures_, videos_, other_}) {
            std::error_code none; // a folder not there yet
            fs::permissions(dir, fs::perms::owner_all, none);
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
        Pictures(2);
        Video("a.avi", ColourOf(0));
        Video("b.avi", ColourOf(1));
        g_listShowsPictures = 1; // as a new main window starts
        CThumbnailView& strip = Open();
        if (videos)
            dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(1202, BN_CLICKED), 0);
        ms::test::Pump();
        Click(WM_LBUTTONDOWN, 20, 20);
        return strip;
    }
    SCROLLINFO Scroll() const {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(Strip(), SB_HORZ, &si);
        return si;
    }
    QScrollBar* Bar() const {
        for (QObject* o : ms::WidgetOf(Strip())->children())
            if (auto* bar = qobject_cast<QScrollBar*>(o))
                return bar;
        return nullptr;
    }
    bool ArrowsEnabled() const { return Bar() && Bar()->isEnabled(); }
    COLORREF SlotColour(int slot) {
        ms::test::Pump();
        const QImage img = ms::test::SurfacePicture(Strip());
        const RECT& r = g_thumbnailView->Geometry().slotRects[slot];
        const QRgb c = img.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    void Command(UINT id) {
        dlg_->SendMessage(WM_COMMAND, id, 0);
        ms::test::Pump();
    }

    fs::path pictures_, videos_, other_;
    std::unique_ptr<CStripTestDlg> dlg_;
};

TEST_F(StripTest, SevenPicturesShowTheLastSixAndAClickSelectsTheSlotShown) {
    Pictures(7);
    CThumbnailView& strip = Open();
    RECT client;
    GetClientRect(Strip(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 96);
    const ThumbnailList& list = strip.List(1);
    EXPECT_EQ(list.firstVisible, 1);
    EXPECT_EQ(strip.DrawnItems(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const SCROLLINFO si = Scroll();
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 6);
    EXPECT_EQ(si.nPage, 6u);
    EXPECT_EQ(si.nPos, 1);
    EXPECT_TRUE(ArrowsEnabled());
    EXPECT_EQ(SlotColour(0), ColourOf(1));
    EXPECT_EQ(SlotColour(5), ColourOf(6));

    Click(WM_LBUTTONDOWN, 106, 9); // the first slot's right edge
    EXPECT_FALSE(strip.FindItem(kThumbSelected));
    Click(WM_LBUTTONDOWN, 16, 9);
    EXPECT_TRUE(list.IsSelected(1));
    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(strip.GetSelectedPath(path), 7u);
    EXPECT_EQ(std::u16string(path), U(Picture(1)));

    // The wheel never scrolls; the bar's right arrow does, one item at a time, up to the last
    // full page, where the bar's own position stops too.
    SendMessage(Strip(), WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(list.firstVisible, 0);
    for (int i = 0; i < 9; ++i)
        SendMessage(Strip(), WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(list.firstVisible, 1);
    EXPECT_EQ(strip.DrawnItems(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Scroll().nPos, 1);
}

// Where the thumb is drawn across the bar's middle row, between the arrow buttons: the first
// and last pixel in the button face (the stippled track never has that colour), as fractions
// of the track; {-1, -1} when no thumb is drawn.
std::pair<double, double> ThumbSpan(QScrollBar& bar) {
    const QImage img = bar.grab().toImage();
    const int arrow = img.height(); // square arrow buttons at both ends
    const int y = img.height() / 2, track = img.width() - 2 * arrow;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int first = -1, last = -1;
    for (int x = arrow; x < img.width() - arrow; ++x) {
        const QRgb c = img.pixel(x, y);
        if (RGB(qRed(c), qGreen(c), qBlue(c)) != face)
            continue;
        if (first < 0)
            first = x - arrow;
        last = x - arrow;
    }
    if (first < 0)
        return {-1, -1};
    return {double(first) / track, double(last + 1) / track};
}

// The bar shows one page of six items in a range of the list (0..5 while it fits): at the end
// of the list the thumb stands at the right end, at the start at the left end, as wide as the
// page is of the range, and it follows the first visible item as the strip scrolls.
TEST_F(StripTest, TheScrollBarsThumbShowsThePageOfTheListOnScreen) {
    struct Case {
        int count;
        int maximum;  // the Qt bar's: the last first-visible position that shows a full page
        double thumb; // the thumb's share of the track: page / range
    };
    for (const Case c : {Case{5, 0, -1}, Case{7, 1, 6.0 / 7}, Case{20, 14, 6.0 / 20}}) {
        SCOPED_TRACE(c.count);
        fs::remove_all(pictures_);
        fs::create_directories(pictures_);
        Pictures(c.count);
        Open();
        QScrollBar* bar = Bar();
        ASSERT_TRUE(bar);
        const int lastPage = std::max(c.count - 6, 0);
        EXPECT_EQ(g_thumbnailView->List(1).firstVisible, lastPage);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(bar->pageStep(), 6);
        EXPECT_EQ(bar->value(), lastPage);
        auto [from, to] = ThumbSpan(*bar);
        if (c.thumb < 0) {
            EXPECT_EQ(from, -1) << "a list that fits has no thumb";
        } else {
            EXPECT_NEAR(to, 1.0, 0.02) << "the end of the list: the thumb at the right end";
            EXPECT_NEAR(to - from, c.thumb, 0.03);
        }

        SendMessage(Strip(), WM_HSCROLL, SB_LEFT, 0);
        EXPECT_EQ(g_thumbnailView->List(1).firstVisible, 0);
        EXPECT_EQ(bar->value(), 0);
        std::tie(from, to) = ThumbSpan(*bar);
        if (c.thumb < 0) {
            EXPECT_EQ(from, -1);
        } else {
            EXPECT_NEAR(from, 0.0, 0.02) << "the start of the list: the thumb at the left end";
            EXPECT_NEAR(to - from, c.thumb, 0.03);
        }
        SendMessage(Strip(), WM_HSCROLL, SB_LINERIGHT, 0);
        EXPECT_EQ(bar->value(), std::min(1, c.maximum));

        // Clicked on past the end: the last full page stays on screen, the thumb at the right.
        for (int i = 0; i < c.count + 5; ++i)
            SendMessage(Strip(), WM_HSCROLL, SB_LINERIGHT, 0);
        EXPECT_EQ(g_thumbnailView->List(1).firstVisible, c.maximum);
        EXPECT_EQ(g_thumbnailView->DrawnItems().size(), static_cast<size_t>(std::min(c.count, 6)));
        EXPECT_EQ(bar->value(), c.maximum);
        for (int code : {SB_PAGERIGHT, SB_RIGHT}) {
            SendMessage(Strip(), WM_HSCROLL, code, 0);
            EXPECT_EQ(g_thumbnailView->List(1).firstVisible, c.maximum) << "code " << code;
        }
        if (c.thumb >= 0) {
            std::tie(from, to) = ThumbSpan(*bar);
            EXPECT_NEAR(to, 1.0, 0.02);
        }

        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

// A new picture stands in the last slot of a full page, as at the bar's end, whether the strip
// had room for it or not, and it is the selected picture: framed, and what Save As and E-Mail
// take. The arrows move from there onto full pages only.
TEST_F(StripTest, ANewPictureStandsInTheLastSlotSelectedForTheCommands) {
    setenv("TMPDIR", std::getenv("HOME"), 1); // the private mail folder
    for (const int before : {5, 6, 7}) {
        SCOPED_TRACE(testing::Message() << before << " pictures before");
        fs::remove_all(pictures_);
        fs::create_directories(pictures_);
        Pictures(before, 64, 48);
        CThumbnailView& strip = Open();
        Click(WM_LBUTTONDOWN, 20, 20); // an older picture selected first
        ASSERT_TRUE(strip.FindItem(kThumbSelected));

        WriteSolidPicture(Picture(before), 64, 48, ColourOf(before), DIBIMAGE_TYPE_BMP);
        strip.AppendFile(U(Picture(before)).c_str());
        const ThumbnailList& list = strip.List(1);
        const int count = before + 1;
        ASSERT_EQ(list.Count(), count);
        const int first = std::max(count - 6, 0);
        std::vector<int> page;
        for (int i = first; i < count; ++i)
            page.push_back(i);
        EXPECT_EQ(list.firstVisible, first);
        EXPECT_EQ(strip.DrawnItems(), page);
        const int slot = count - 1 - first;
        EXPECT_EQ(SlotColour(slot), ColourOf(before));
        EXPECT_EQ(Scroll().nPos, first);
        EXPECT_EQ(Scroll().nMax, std::max(count - 1, 5));
        EXPECT_EQ(ArrowsEnabled(), count > 6);

        // The new picture is the one selected item.
        EXPECT_EQ(list.items.back()->flags, 7u);
        for (int i = 0; i + 1 < count; ++i)
            EXPECT_FALSE(list.IsSelected(i)) << i;
        ms::test::AnswerFileDialog(U(other_ / "newest.bmp"));
        Command(1235);
        ASSERT_FALSE(ms::test::ShownCommonDialogs().empty());
        EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName,
                  u"pic" + ms::FromUtf8(std::to_string(before)));
        EXPECT_EQ(fs::file_size(other_ / "newest.bmp"), fs::file_size(Picture(before)));
        ms::test::ResetSeams();
        ms::test::AwaitMailStrip(IDD_SEND_MAIL);
        Command(1274);
        EXPECT_EQ(fs::path(ms::test::MailAttachment()).stem().string(),
                  "pic" + std::to_string(before));

        // The frame is drawn around that slot and no other: a drawing with nothing selected
        // differs from it there only.
        const QImage framed = ms::test::SurfacePicture(Strip());
        Click(WM_LBUTTONDOWN, 5, 5); // beside every slot: the selection goes
        const QImage plain = ms::test::SurfacePicture(Strip());
        const RECT& r = strip.Geometry().slotRects[slot];
        const ms::test::FrameChange change = ms::test::ChangeAroundSlot(framed, plain, r);
        EXPECT_GT(change.inside, 0);
        EXPECT_EQ(change.outside, 0);

        // The right arrow stays at this page; the left one shows the full page before it.
        SendMessage(Strip(), WM_HSCROLL, SB_LINERIGHT, 0);
        EXPECT_EQ(strip.DrawnItems(), page);
        SendMessage(Strip(), WM_HSCROLL, SB_LINELEFT, 0);
        EXPECT_EQ(list.firstVisible, std::max(first - 1, 0));
        EXPECT_EQ(strip.DrawnItems().size(), 6u);

        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

// A recording goes to the video list, selected, while the pictures show.
TEST_F(StripTest, ANewRecordingIsSelectedInTheVideoList) {
    Pictures(2, 64, 48);
    CThumbnailView& strip = Open();
    Video("rec.avi", ColourOf(3));
    strip.AppendFile(U(videos_ / "rec.avi.bmp").c_str());
    EXPECT_EQ(strip.List(0).Count(), 1);
    EXPECT_EQ(strip.List(0).items[0]->flags, 7u);
    EXPECT_EQ(strip.List(1).Count(), 2);
    EXPECT_FALSE(strip.List(1).Find(kThumbSelected));
}

TEST_F(StripTest, UndrawableFilesLeaveNoGapAndVanishedFilesAreDropped) {
    Pictures(3);
    WriteBytes(pictures_ / "pic1x.jpg", std::string(3000, 'x')); // sorts between pic1 and pic2
    WriteSolidPicture(pictures_ / "x.JPG", 640, 480, ColourOf(4), DIBIMAGE_TYPE_JPG);
    WriteBytes(pictures_ / "tiny.bmp", std::string(40, 'B'));
    CThumbnailView& strip = Open();
    const ThumbnailList& list = strip.List(1);
    ASSERT_EQ(list.Count(), 5); // pic0 pic1 pic1x.jpg pic2 x.JPG; tiny.bmp is not listed
    EXPECT_EQ(strip.DrawnItems(), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(SlotColour(2), ColourOf(2));
    // The slot shows pic2, and a click there selects pic2 (not the undrawable item before it).
    Click(WM_LBUTTONDOWN, g_thumbnailView->Geometry().slotRects[2].left + 5, 20);
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(strip.GetSelectedPath(path));
    EXPECT_EQ(std::u16string(path), U(Picture(2)));

    // Removed behind the program's back: gone from the strip at the next drawing.
    fs::remove(Picture(0));
    fs::remove(pictures_ / "x.JPG");
    strip.DrawThumbnails();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(strip.DrawnItems(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(strip.FindItem(kThumbSelected));
}

// A click acts on the item drawn under the pointer also when a file of the strip went from
// outside since the strip was drawn; the file that went leaves the strip after the click. A
// double click opens that item and Delete from a right click's popup deletes its file and no
// other; when the item clicked is the one whose file went, they say so, naming it, and do
// nothing else. With eight pictures the view either stands at the start or shows the last six.
TEST_F(StripTest, AClickActsOnTheItemDrawnUnderThePointerAfterAFileWentFromOutside) {
    enum class Way { Click, DoubleClick, RightClickDelete };
    const struct Where {
        const char* name;
        bool atEnd;
        int clicked, removed; // slots
    } places[] = {
        {"before", false, 3, 1},
        {"at", true, 2, 2},
        {"after", true, 1, 2},
    };
    for (const Where& where : places)
        for (const Way way : {Way::Click, Way::DoubleClick, Way::RightClickDelete}) {
            SCOPED_TRACE(testing::Message() << "removed " << where.name << " the slot clicked, way "
                                            << static_cast<int>(way));
            ms::test::ResetSeams();
            fs::remove_all(pictures_);
            fs::create_directories(pictures_);
            Pictures(8);
            CThumbnailView& strip = Open();
            if (!where.atEnd)
                SendMessage(Strip(), WM_HSCROLL, SB_LEFT, 0);
            const ThumbnailList& list = strip.List(1);
            const int first = list.firstVisible;
            ASSERT_EQ(first, where.atEnd ? 2 : 0);
            const fs::path clicked = Picture(first + where.clicked);
            const fs::path removed = Picture(first + where.removed);
            fs::remove(removed);
            const size_t boxesBefore = ms::test::ShownLog().size();

            const int x = strip.Geometry().slotRects[where.clicked].left + 5;
            switch (way) {
            case Way::Click:
                Click(WM_LBUTTONDOWN, x, 20);
                break;
            case Way::DoubleClick:
                Click(WM_LBUTTONDBLCLK, x, 20);
                break;
            case Way::RightClickDelete:
                ms::test::ChoosePopupCommand(1236);
                ms::test::AnswerMessageBox(IDYES);
                Click(WM_RBUTTONDOWN, x, 20);
                break;
            }

            const std::vector<std::u16string> said = ms::test::BoxTextsSince(boxesBefore);
            const bool deleted = way == Way::RightClickDelete && clicked != removed;
            for (int i = 0; i < 8; ++i)
                if (Picture(i) != removed)
                    EXPECT_EQ(fs::exists(Picture(i)), !(deleted && Picture(i) == clicked)) << i;
            EXPECT_EQ(list.IndexOf(U(removed)), -1) << "what went leaves the strip";
            EXPECT_EQ(list.Count(), deleted ? 6 : 7);
            WCHAR path[MAX_PATH] = {};
            if (clicked == removed) {
                // Nothing to act on: a plain click selects nothing and says nothing, the
                // commands name the file that went.
                EXPECT_FALSE(strip.GetSelectedPath(path));
                EXPECT_TRUE(dlg_->opened.empty());
                EXPECT_TRUE(ms::test::ShownMenus().empty());
                if (way == Way::Click)
                    EXPECT_TRUE(said.empty());
                else
                    EXPECT_EQ(said,
                              std::vector<std::u16string>{U(removed) + u"\nIt does not exist."});
            } else if (way == Way::Click) {
                ASSERT_TRUE(strip.GetSelectedPath(path));
                EXPECT_EQ(std::u16string(path), U(clicked));
            } else if (way == Way::DoubleClick) {
                EXPECT_EQ(dlg_->opened, std::vector<std::u16string>{U(clicked)});
            } else {
                EXPECT_EQ(said, std::vector<std::u16string>{u"Are you sure to delete?"});
            }

            dlg_->DestroyWindow();
            dlg_.reset();
            ms::test::Pump(6);
        }
}

// Every command on the selected item whose file went from outside, deleted or renamed, while
// it stood selected says so, naming the file, does nothing else, and the item leaves the
// strip: Open, Save As, E-Mail and Delete, for a picture and for a recording (deleted with its
// picture: a recording kept without its picture stays listed), whose recording may go by
// itself (the item then stays).
TEST_F(StripTest, ACommandOnAnItemWhoseFileWentSaysSo) {
    enum class Loss { Deleted, Renamed, RecordingGone };
    const struct Case {
        UINT command;
        bool videos;
        Loss loss;
    } cases[] = {
        {1234, false, Loss::Deleted},      {1235, false, Loss::Renamed},
        {1274, false, Loss::Deleted},      {1236, false, Loss::Renamed},
        {1234, true, Loss::Deleted},       {1235, true, Loss::RecordingGone},
        {1274, true, Loss::RecordingGone}, {1234, true, Loss::RecordingGone},
        {1236, true, Loss::Deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << (c.videos ? " video" : "")
                                        << " loss " << static_cast<int>(c.loss));
        CThumbnailView& strip = FreshStripWithFirstSelected(c.videos);
        WCHAR selected[MAX_PATH] = {};
        ASSERT_TRUE(strip.GetSelectedPath(selected));
        const fs::path item = ms::ToUtf8(selected);
        const fs::path recording = c.videos ? fs::path(item).replace_extension() : fs::path();
        const fs::path gone = c.loss == Loss::RecordingGone ? recording : item;
        if (c.loss == Loss::Renamed)
            fs::rename(item, item.parent_path() / "renamed.bmp");
        else
            fs::remove(gone);
        if (c.videos && c.loss == Loss::Deleted)
            fs::remove(recording);
        const size_t boxesBefore = ms::test::ShownLog().size();

        ms::test::AnswerFileDialog(U(other_ / "copy.jpg"));
        ms::test::AnswerMessageBox(IDYES);
        Command(c.command);

        const std::vector<std::u16string> said = ms::test::BoxTextsSince(boxesBefore);
        EXPECT_EQ(said, std::vector<std::u16string>{U(gone) + u"\nIt does not exist."});
        EXPECT_TRUE(dlg_->opened.empty());
        EXPECT_TRUE(dlg_->played.empty());
        EXPECT_FALSE(fs::exists(other_ / "copy.jpg"));
        EXPECT_EQ(strip.List(c.videos ? 0 : 1).IndexOf(U(item)),
                  c.loss == Loss::RecordingGone ? 0 : -1)
            << "an item whose own file went leaves the strip";
        // Nothing else was deleted.
        EXPECT_TRUE(fs::exists(Picture(1)));
        EXPECT_TRUE(fs::exists(videos_ / "b.avi"));
        EXPECT_TRUE(fs::exists(videos_ / "b.avi.bmp"));

        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

// A removal never leaves an empty slot while more items than slots remain: the view goes back
// to where the last item stands in the last slot, whether it stood at the end after start-up
// or after a new picture, or a file went behind the program's back; the arrows then move from
// there, never onto empty slots.
TEST_F(StripTest, AfterARemovalTheLastItemStandsInTheLastSlot) {
    enum class Removal { Delete, DeleteTwice, DeleteAfterNewPicture, Vanished };
    const struct Case {
        Removal removal;
        int pictures; // in the folder at start-up
    } cases[] = {
        {Removal::Delete, 21},
        {Removal::DeleteTwice, 21},
        {Removal::DeleteAfterNewPicture, 20}, // a 21st taken, shown in the last slot
        {Removal::Vanished, 21},
        {Removal::Delete, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "removal " << static_cast<int>(c.removal) << ", "
                                        << c.pictures << " pictures");
        fs::remove_all(pictures_);
        fs::create_directories(pictures_);
        Pictures(c.pictures, 64, 48);
        CThumbnailView& strip = Open();
        const ThumbnailList& list = strip.List(1);
        const auto deleteInSlot = [&](int slot) {
            Click(WM_LBUTTONDOWN, g_thumbnailView->Geometry().slotRects[slot].left + 5, 20);
            ASSERT_TRUE(strip.FindItem(kThumbSelected));
            ms::test::AnswerMessageBox(IDYES);
            Command(1236);
        };
        switch (c.removal) {
        case Removal::Delete:
            deleteInSlot(5);
            break;
        case Removal::DeleteTwice:
            deleteInSlot(5);
            deleteInSlot(2);
            break;
        case Removal::DeleteAfterNewPicture:
            WriteSolidPicture(Picture(c.pictures), 64, 48, ColourOf(1), DIBIMAGE_TYPE_BMP);
            strip.AppendFile(U(Picture(c.pictures)).c_str());
            ASSERT_EQ(strip.DrawnItems().size(), 6u);
            deleteInSlot(0);
            break;
        case Removal::Vanished:
            fs::remove(fs::path(ms::ToUtf8(list.items.back()->path)));
            strip.DrawThumbnails();
            break;
        }
        const int count = list.Count();
        ASSERT_GE(count, 6);
        std::vector<int> lastPage;
        for (int i = count - 6; i < count; ++i)
            lastPage.push_back(i);
        EXPECT_EQ(list.firstVisible, count - 6);
        EXPECT_EQ(strip.DrawnItems(), lastPage);
        EXPECT_EQ(Scroll().nPos, count - 6);
        EXPECT_EQ(ArrowsEnabled(), count > 6);

        // The right arrow stays at the end, the left one shows the page before it in full.
        SendMessage(Strip(), WM_HSCROLL, SB_LINERIGHT, 0);
        EXPECT_EQ(strip.DrawnItems(), lastPage);
        if (count > 6) {
            SendMessage(Strip(), WM_HSCROLL, SB_LINELEFT, 0);
            EXPECT_EQ(list.firstVisible, count - 7);
            EXPECT_EQ(strip.DrawnItems().size(), 6u);
            EXPECT_EQ(Scroll().nPos, count - 7);
        }

        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

TEST_F(StripTest, SaveAsWritesTheTypeTheTargetNamesAndRefusesThePictureFolder) {
    Pictures(1);
    WriteSolidPicture(pictures_ / "shot.jpg", 320, 240, ColourOf(1), DIBIMAGE_TYPE_JPG);
    CThumbnailView& strip = Open();
    // No selection: the "SelectFile" box.
    Command(1235);
    ASSERT_FALSE(ms::test::ShownLog().empty());
    EXPECT_EQ(ms::test::ShownLog().back().text, u"Please select one image or video");

    // The type is the target's ending's: ".bmp" BMP, ".jpg" and ".jpeg" JPEG (a file of the
    // same type is copied as it is); a name without one gets ".bmp", and any other ending gets
    // nothing, said with the types that can be written.
    const struct Case {
        int slot; // 0: pic0.bmp (640 x 480), 1: shot.jpg (320 x 240)
        const char* typed;
        const char* written; // null: nothing
        DWORD type;
    } cases[] = {
        {0, "a.JPG", "a.JPG", DIBIMAGE_TYPE_JPG},
        {0, "b.jpeg", "b.jpeg", DIBIMAGE_TYPE_JPG},
        {0, "c.bmp", "c.bmp", DIBIMAGE_TYPE_BMP},
        {0, "d", "d.bmp", DIBIMAGE_TYPE_BMP},
        {0, "e.png", nullptr, 0},
        {0, "f.", nullptr, 0},
        {1, "g.jpeg", "g.jpeg", DIBIMAGE_TYPE_JPG},
        {1, "h.BMP", "h.BMP", DIBIMAGE_TYPE_BMP},
        {1, "i.png", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const fs::path source = c.slot ? pictures_ / "shot.jpg" : Picture(0);
        Click(WM_LBUTTONDOWN, strip.Geometry().slotRects[c.slot].left + 5, 20);
        const size_t before = ms::test::ShownLog().size();
        ms::test::AnswerFileDialog(U(other_ / c.typed));
        Command(1235);
        if (!c.written) {
            EXPECT_TRUE(fs::is_empty(other_));
            const std::u16string target = U(other_ / c.typed);
            EXPECT_EQ(ms::test::BoxTextsSince(before),
                      std::vector<std::u16string>{
                          u"Save fail\n" + target +
                          u"\nOnly these types of file can be written: .bmp, .jpg, .jpeg"});
            continue;
        }
        const fs::path written = other_ / c.written;
        CDibImage copy(U(written).c_str(), c.type);
        ASSERT_TRUE(copy.IsValid());
        EXPECT_EQ(copy.GetWidth(), c.slot ? 320u : 640u);
        const bool sameType = (c.type == DIBIMAGE_TYPE_JPG) == (c.slot == 1);
        if (sameType)
            EXPECT_EQ(fs::file_size(written), fs::file_size(source));
        EXPECT_TRUE(ms::test::BoxTextsSince(before).empty());
        fs::remove(written);
    }

    const size_t before = ms::test::ShownLog().size();
    ms::test::AnswerFileDialog(U(pictures_ / "again.bmp"));
    Command(1235);
    ASSERT_EQ(ms::test::ShownLog().size(), before + 1);
    EXPECT_EQ(ms::test::ShownLog().back().text, u"Can't save file to temp directory!!");
    EXPECT_EQ(ms::test::ShownLog().back().caption, u"Save file");
    EXPECT_FALSE(fs::exists(pictures_ / "again.bmp"));
    EXPECT_EQ(strip.List(1).Count(), 2);

    // A picture that gives nothing to convert is said with the file and why.
    WriteBytes(Picture(0), std::string(100, 'x'));
    Click(WM_LBUTTONDOWN, 20, 20);
    const size_t unreadable = ms::test::ShownLog().size();
    ms::test::AnswerFileDialog(U(other_ / "j.jpg"));
    Command(1235);
    EXPECT_TRUE(fs::is_empty(other_));
    EXPECT_EQ(ms::test::BoxTextsSince(unreadable),
              std::vector<std::u16string>{u"imageSave Create fail\n" + U(Picture(0)) +
                                          u"\nIt is not a picture that can be read."});
}

// Save as copies the item the operator chose, by selecting it or by its own menu, whose name the
// dialog proposed, whatever is selected when the menu or the dialog closes: a recording that
// ends while either stands is listed and selected. An item whose file went meanwhile is said so
// and nothing is written.
TEST_F(StripTest, SaveAsSavesTheItemTheOperatorChose) {
    for (const mstest::ChosenItemCase& c : mstest::kChosenItemCases) {
        SCOPED_TRACE(c.Name());
        CThumbnailView& strip = FreshStripWithFirstSelected(c.videos);
        const fs::path chosen = c.videos ? videos_ / "a.avi" : Picture(0);
        // A file that differs from the chosen one in every byte count.
        const fs::path newer = c.videos ? videos_ / "c.avi.bmp" : pictures_ / "newer.bmp";
        if (c.videos)
            WriteBytes(videos_ / "c.avi", std::string(5000, 'N'));
        WriteSolidPicture(newer, 320, 240, ColourOf(4), DIBIMAGE_TYPE_BMP);

        const fs::path target = other_ / (c.videos ? "copy.avi" : "copy.bmp");
        mstest::ScriptSaveAs(c, 1235, target, [&] {
            strip.AppendFile(U(newer).c_str());
            EXPECT_TRUE(strip.List(c.videos ? 0 : 1).items.back()->flags & kThumbSelectedBit);
            if (c.gone)
                fs::remove(chosen);
        });
        const size_t before = ms::test::ShownLog().size();
        if (c.menu) {
            Click(WM_RBUTTONDOWN, 20, 20);
        } else {
            Command(1235);
        }
        if (!c.menu || !c.gone) {
            ASSERT_FALSE(ms::test::ShownCommonDialogs().empty());
            EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName,
                      c.videos ? u"a.avi" : u"pic0");
        }
        mstest::ExpectChosenItemSaved(chosen, target, c.gone, before);
    }
}

TEST_F(StripTest, VideosPlaySaveAndDeleteThroughTheirRecordings) {
    Video("a.avi", ColourOf(0));
    Video("b.avi", ColourOf(1));
    Video("c.avi", ColourOf(2));
    WriteBytes(videos_ / "notes.txt", "keep me");
    WriteBytes(videos_ / "lone.avi", "RIFF without picture");
    Pictures(10);
    CThumbnailView& strip = Open();
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(1202, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, 1202)));
    ms::test::Pump();
    ASSERT_EQ(g_listShowsPictures, 0);
    EXPECT_EQ(Scroll().nMax, 5);
    EXPECT_FALSE(ArrowsEnabled());
    EXPECT_EQ(SlotColour(1), ColourOf(1));

    // Double click: the recording goes to the player, after the capture stopped.
    Click(WM_LBUTTONDBLCLK, 20, 20);
    ms::test::Pump();
    ASSERT_EQ(dlg_->played.size(), 1u);
    EXPECT_EQ(dlg_->played[0], U(videos_ / "a.avi"));

    // Save as copies the recording under the name chosen (".avi" added).
    ms::test::AnswerFileDialog(U(other_ / "clip"));
    Command(1235);
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName, u"a.avi");
    EXPECT_EQ(fs::file_size(other_ / "clip.avi"), fs::file_size(videos_ / "a.avi"));

    // Delete takes the recording with its picture.
    Click(WM_LBUTTONDOWN, g_thumbnailView->Geometry().slotRects[2].left + 5, 20);
    ms::test::AnswerMessageBox(IDYES);
    Command(1236);
    EXPECT_FALSE(fs::exists(videos_ / "c.avi"));
    EXPECT_FALSE(fs::exists(videos_ / "c.avi.bmp"));
    EXPECT_EQ(strip.List(0).Count(), 2);

    Click(WM_LBUTTONDOWN, 20, 20);
    ms::test::AnswerMessageBox(IDYES);
    Command(410);
    EXPECT_FALSE(fs::exists(videos_ / "a.avi"));
    EXPECT_FALSE(fs::exists(videos_ / "a.avi.bmp"));
    EXPECT_FALSE(fs::exists(videos_ / "b.avi.bmp"));
    EXPECT_FALSE(fs::exists(videos_ / "b.avi"));
    EXPECT_TRUE(fs::exists(videos_ / "notes.txt"));
    EXPECT_TRUE(fs::exists(videos_ / "lone.avi"));
    EXPECT_EQ(strip.List(0).Count(), 0);
    EXPECT_EQ(Scroll().nMax, 5);
    EXPECT_EQ(strip.List(1).Count(), 10) << "the pictures are another list";
}

// The video list shows every picture of its folder, but only a recording's first-frame picture
// ("x.avi.bmp") has a recording: deleting or copying another picture there never takes a file
// that is merely named like it.
TEST_F(StripTest, AVideoListPictureWithoutARecordingTakesNoFileOfItsName) {
    WriteSolidPicture(videos_ / "stray.bmp", 640, 480, ColourOf(3), DIBIMAGE_TYPE_BMP);
    WriteBytes(videos_ / "stray", "not listed: keep me");
    CThumbnailView& strip = Open();
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(1202, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, 1202)));
    ms::test::Pump();
    ASSERT_EQ(g_listShowsPictures, 0);
    ASSERT_EQ(strip.List(0).Count(), 1);

    Click(WM_LBUTTONDOWN, 20, 20);
    ms::test::AnswerMessageBox(IDYES);
    Command(1236);
    EXPECT_FALSE(fs::exists(videos_ / "stray.bmp"));
    EXPECT_TRUE(fs::exists(videos_ / "stray")) << "an unlisted file was deleted with the picture";
    EXPECT_EQ(strip.List(0).Count(), 0);
}

// A recording kept without its first-frame picture (it could not be written) is listed where
// it stands, drawn as a dark picture with a light "play" triangle in its middle, and every
// command on it takes the recording: the player, Save as and E-mail get it, Delete and Delete
// All delete it, Save All copies it alone (there is no picture to copy) and then deletes it.
// Nothing is said but the questions and the mail's word that it went.
TEST_F(StripTest, ARecordingWithoutItsPictureIsDrawnAsAStandInAndItsCommandsTakeTheRecording) {
    enum class Way { Play, SaveAs, Mail, Delete, DeleteAll, SaveAll };
    const fs::path recording = videos_ / "a.avi", item = videos_ / "a.avi.bmp";
    for (Way way : {Way::Play, Way::SaveAs, Way::Mail, Way::Delete, Way::DeleteAll, Way::SaveAll}) {
        SCOPED_TRACE(static_cast<int>(way));
        ms::test::ResetSeams();
        for (const fs::path& dir : {videos_, other_}) {
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
        WriteRecording(recording, 3);
        Video("b.avi", ColourOf(1));
        CThumbnailView& strip = Open();
        dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(1202, BN_CLICKED), 0);
        ms::test::Pump();
        const ThumbnailList& videos = strip.List(0);
        ASSERT_EQ(videos.Count(), 2);
        EXPECT_EQ(std::u16string(videos.items[0]->path), U(item));
        EXPECT_EQ(strip.DrawnItems(), (std::vector<int>{0, 1}));
        EXPECT_EQ(SlotColour(0), RGB(0xC0, 0xC0, 0xC0));
        const QImage shown = ms::test::SurfacePicture(Strip());
        const RECT& r = strip.Geometry().slotRects[0];
        EXPECT_EQ(shown.pixel(r.left + 2, r.top + 2), qRgb(0x40, 0x40, 0x40));
        EXPECT_EQ(SlotColour(1), ColourOf(1));
        Click(WM_LBUTTONDOWN, 20, 20);
        ASSERT_TRUE(videos.IsSelected(0));

        const size_t boxesBefore = ms::test::ShownLog().size();
        std::vector<std::u16string> questions;
        switch (way) {
        case Way::Play:
            Click(WM_LBUTTONDBLCLK, 20, 20);
            ms::test::Pump();
            EXPECT_EQ(dlg_->played, std::vector<std::u16string>{U(recording)});
            break;
        case Way::SaveAs:
            ms::test::AnswerFileDialog(U(other_ / "clip"));
            Command(1235);
            EXPECT_EQ(fs::file_size(other_ / "clip.avi"), fs::file_size(recording));
            break;
        case Way::Mail:
            ms::test::AwaitMailStrip(IDD_SEND_MAIL);
            Command(1274);
            EXPECT_EQ(ms::test::MailAttachment(), recording.string());
            questions = {u"Send Completed"};
            break;
        case Way::Delete:
            ms::test::AnswerMessageBox(IDYES);
            Command(1236);
            questions = {u"Are you sure to delete?"};
            EXPECT_FALSE(fs::exists(recording));
            ASSERT_EQ(videos.Count(), 1);
            EXPECT_EQ(std::u16string(videos.items[0]->path), U(videos_ / "b.avi.bmp"));
            break;
        case Way::DeleteAll:
            ms::test::AnswerMessageBox(IDYES);
            Command(410);
            questions = {u"Are you sure to delete all?"};
            EXPECT_TRUE(fs::is_empty(videos_));
            EXPECT_EQ(videos.Count(), 0);
            break;
        case Way::SaveAll: {
            const auto size = fs::file_size(recording);
            ms::test::AnswerFileDialog(U(other_ / "x"));
            ms::test::AnswerMessageBox(IDYES);
            Command(1300);
            questions = {u"Are you sure to delete all?"};
            EXPECT_EQ(fs::file_size(other_ / "a.avi"), size);
            EXPECT_FALSE(fs::exists(other_ / "a.avi.bmp"));
            EXPECT_TRUE(fs::exists(other_ / "b.avi"));
            EXPECT_TRUE(fs::exists(other_ / "b.avi.bmp"));
            EXPECT_TRUE(fs::is_empty(videos_));
            EXPECT_EQ(videos.Count(), 0);
            break;
        }
        }
        EXPECT_EQ(ms::test::BoxTextsSince(boxesBefore), questions);
        if (way == Way::Play || way == Way::SaveAs || way == Way::Mail) {
            EXPECT_TRUE(fs::exists(recording));
            EXPECT_EQ(videos.Count(), 2);
        }
        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

TEST_F(StripTest, ANewSaveFolderIsListedAtOnceAndDeleteAllWorksThere) {
    Pictures(2);
    CThumbnailView& strip = Open();
    const fs::path base = ScratchDir("new-base");
    fs::create_directories(base / "Picture");
    WriteSolidPicture(base / "Picture" / "new.bmp", 640, 480, ColourOf(3), DIBIMAGE_TYPE_BMP);

    ms::test::AnswerFolderDialog(U(base));
    ms::test::AnswerDialog(IDD_VIDEO_SETTING, [&](HWND h) {
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_VS_BROWSE, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(h, IDC_VS_BROWSE)));
        // At once, while the dialog is still open.
        ASSERT_EQ(strip.List(1).Count(), 1);
        EXPECT_EQ(std::u16string(strip.List(1).items[0]->path), U(base / "Picture" / "new.bmp"));
        SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    Command(1016);
    ASSERT_EQ(ms::ToUtf8(g_paths.pictureDir), (base / "Picture").string());
    EXPECT_EQ(strip.DrawnItems(), (std::vector<int>{0}));
    EXPECT_EQ(SlotColour(0), ColourOf(3));

    Click(WM_LBUTTONDOWN, 20, 20);
    ms::test::AnswerMessageBox(IDYES);
    Command(410);
    EXPECT_FALSE(fs::exists(base / "Picture" / "new.bmp"));
    EXPECT_TRUE(fs::exists(Picture(0)));
    EXPECT_TRUE(fs::exists(Picture(1)));
    EXPECT_EQ(strip.List(1).Count(), 0);
}

TEST_F(StripTest, PlayRunsThePlayerOnTheRecording) {
    const fs::path avi = videos_ / "20260307090501.avi";
    {
        cv::VideoWriter w(avi.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 4.0,
                          cv::Size(32, 24));
        ASSERT_TRUE(w.isOpened());
        for (int i = 0; i < 8; ++i)
            w.write(cv::Mat(24, 32, CV_8UC3, cv::Scalar(i, 200, 80)));
    }
    WriteSolidPicture(videos_ / "20260307090501.avi.bmp", 640, 480, ColourOf(2), DIBIMAGE_TYPE_BMP);
    Open();
    dlg_->realPlayer = true;
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(1202, BN_CLICKED), 0);
    std::u16string playing;
    ms::test::AnswerDialog(IDD_AVI_PLAYER, [&](HWND h) {
        if (auto* player = dynamic_cast<CAviPlayerDlg*>(CWnd::FromHandlePermanent(h)))
            playing = player->m_filePath;
        SendMessage(h, WM_COMMAND, IDC_PLAYER_CLOSE, 0);
    });
    Click(WM_LBUTTONDBLCLK, 20, 20);
    ms::test::Pump();
    ASSERT_EQ(dlg_->played.size(), 1u);
    EXPECT_EQ(playing, U(avi));
}

TEST_F(StripTest, SaveAllMovesWhatWasCopiedAndNothingElse) {
    Pictures(3);
    WriteBytes(pictures_ / "notes.txt", "kept");
    WriteBytes(other_ / "pic1.bmp", "the operator's own file");
    CThumbnailView& strip = Open();
    Click(WM_LBUTTONDOWN, 20, 20);

    // Into the folder the files are in: refused, nothing lost.
    ms::test::AnswerFileDialog(U(pictures_ / "x"));
    Command(1300);
    EXPECT_EQ(ms::test::ShownLog().back().text, u"Can't save file to temp directory!!");
    EXPECT_EQ(strip.List(1).Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(Picture(i)));

    // Elsewhere: "pic1.bmp" exists there and is kept (No); the rest of the listed pictures is
    // copied, then moved.
    Click(WM_LBUTTONDOWN, 20, 20);
    ms::test::AnswerFileDialog(U(other_ / "x"));
    ms::test::AnswerMessageBox(IDNO);  // replace pic1.bmp?
    ms::test::AnswerMessageBox(IDYES); // delete all?
    Command(1300);
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName, u"pic0.bmp pic1.bmp pic2.bmp ");
    EXPECT_TRUE(fs::exists(other_ / "pic0.bmp"));
    EXPECT_FALSE(fs::exists(other_ / "notes.txt")) << "not listed";
    EXPECT_EQ(fs::file_size(other_ / "pic1.bmp"), 23u);
    EXPECT_FALSE(fs::exists(Picture(0)));
    EXPECT_FALSE(fs::exists(Picture(2)));
    EXPECT_TRUE(fs::exists(Picture(1))) << "not copied, so not deleted";
    EXPECT_TRUE(fs::exists(pictures_ / "notes.txt"));
    ASSERT_EQ(strip.List(1).Count(), 1);
    EXPECT_EQ(std::u16string(strip.List(1).items[0]->path), U(Picture(1)));
}

// Save All into a folder that cannot be written or onto a disk that fills: the failed copy is
// said with the file and the reason, nothing is deleted, and "delete all?" is not asked.
TEST_F(StripTest, SaveAllThatCannotCopySaysWhyAndDeletesNothing) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the copy
        return;
    Pictures(2);
    CThumbnailView& strip = Open();
    const auto places = mstest::UnwritablePlaces(other_);
    mstest::ExpectSaveSaysWhereAndWhy(places, "pic0.bmp", u"Save fail", [&](const auto& path) {
        ms::test::ResetSeams();
        Click(WM_LBUTTONDOWN, 20, 20);
        ms::test::AnswerFileDialog(path);
        Command(1300);
        std::vector<std::u16string> said;
        for (const auto& shown : ms::test::ShownLog())
            if (shown.kind == ms::test::Shown::MessageBox)
                said.push_back(shown.text);
        EXPECT_EQ(strip.List(1).Count(), 2);
        EXPECT_TRUE(fs::exists(Picture(0)));
        EXPECT_TRUE(fs::exists(Picture(1)));
        return said;
    });
    mstest::MakeWritable(places);
}

// Save As onto a folder that cannot be written or a disk that fills says the target and why,
// once, and leaves no file: a picture copied or converted, and a recording.
TEST_F(StripTest, SaveAsThatCannotWriteSaysWhereAndWhy) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the copy
        return;
    Pictures(1);
    WriteBytes(videos_ / "a.avi", std::string(4096, 'R')); // more than the full disk's room
    WriteSolidPicture(videos_ / "a.avi.bmp", 640, 480, ColourOf(0), DIBIMAGE_TYPE_BMP);
    CThumbnailView& strip = Open();
    const auto places = mstest::UnwritablePlaces(other_);
    const struct Case {
        bool videos;
        const char* target;
        const char16_t* first;
    } cases[] = {
        {false, "copy.bmp", u"Save fail"},
        {false, "converted.jpg", u"Conpress fail"},
        {true, "clip.avi", u"Save fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(c.videos ? 1202 : 1201, BN_CLICKED), 0);
        ms::test::Pump();
        mstest::ExpectSaveSaysWhereAndWhy(places, c.target, c.first, [&](const auto& path) {
            Click(WM_LBUTTONDOWN, 20, 20);
            const size_t before = ms::test::ShownLog().size();
            ms::test::AnswerFileDialog(path);
            Command(1235);
            EXPECT_TRUE(fs::is_empty(fs::path(ms::ToUtf8(path)).parent_path()));
            return ms::test::BoxTextsSince(before);
        });
        EXPECT_EQ(strip.List(c.videos ? 0 : 1).Count(), 1);
    }
    mstest::MakeWritable(places);
}

// A deletion the folder refuses, or that a folder under the name of one of an item's files
// would stop, is said once with the file and why, and deletes nothing: Delete and Delete All of
// pictures and recordings, and the move of Save All, whose copies stay made. A recording and
// its first-frame picture go together or not at all.
TEST_F(StripTest, ADeletionThatIsRefusedIsSaidAndTakesNothing) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the deletion
        return;
    enum class Refusal { Folder, PictureIsFolder, RecordingIsFolder };
    const struct Case {
        UINT command;
        bool videos;
        Refusal refusal;
    } cases[] = {
        {1236, false, Refusal::Folder},
        {410, false, Refusal::Folder},
        {1300, false, Refusal::Folder},
        {1236, true, Refusal::Folder},
        {410, true, Refusal::Folder},
        {1236, true, Refusal::PictureIsFolder},
        {1236, true, Refusal::RecordingIsFolder},
        {410, true, Refusal::RecordingIsFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << (c.videos ? " video" : "")
                                        << " refusal " << static_cast<int>(c.refusal));
        CThumbnailView& strip = FreshStripWithFirstSelected(c.videos);
        const fs::path folder = c.videos ? videos_ : pictures_;
        const fs::path first = c.videos ? videos_ / "a.avi.bmp" : Picture(0);
        fs::path refused = first;
        int error = EACCES;
        switch (c.refusal) {
        case Refusal::Folder:
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            break;
        case Refusal::PictureIsFolder:
        case Refusal::RecordingIsFolder:
            refused = c.refusal == Refusal::PictureIsFolder ? first : videos_ / "a.avi";
            fs::remove(refused);
            fs::create_directories(refused / "kept");
            error = EISDIR;
            break;
        }
        const std::vector<std::string> before = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }();
        const size_t boxesBefore = ms::test::ShownLog().size();

        if (c.command == 1300)
            ms::test::AnswerFileDialog(U(other_ / "x"));
        ms::test::AnswerMessageBox(IDYES);
        Command(c.command);

        const std::u16string question =
            c.command == 1236 ? u"Are you sure to delete?" : u"Are you sure to delete all?";
        EXPECT_EQ(ms::test::BoxTextsSince(boxesBefore),
                  (std::vector<std::u16string>{question, u"The file could not be deleted.\n" +
                                                             U(refused) + u"\n" +
                                                             ms::FromUtf8(std::strerror(error))}));
        fs::permissions(folder, fs::perms::owner_all);
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(folder))
            after.push_back(e.path().filename().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "nothing deleted";
        EXPECT_EQ(strip.List(c.videos ? 0 : 1).Count(), 2);
        if (c.command == 1300) {
            EXPECT_TRUE(fs::exists(other_ / "pic0.bmp")) << "the copies stay made";
            EXPECT_TRUE(fs::exists(other_ / "pic1.bmp"));
        }

        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

// A picture whose whole path is longer than the strip keeps is not listed, and neither is the
// file that its cut path names: Save All and Delete All leave both where they are, and a new
// picture of such a path is not listed either.
TEST_F(StripTest, APathTooLongToKeepIsNotListedAndNoCommandTakesItsNamesake) {
    const std::string longName = std::string(240, 'L') + ".jpg";
    const std::u16string whole = U(pictures_ / longName);
    ASSERT_GT(whole.size(), 259u);
    ASSERT_LT(U(pictures_).size(), 258u);
    const fs::path namesake = ms::ToUtf8(whole.substr(0, 259));
    for (const UINT command : {1300u, 410u}) {
        SCOPED_TRACE(command);
        ms::test::ResetSeams();
        for (const fs::path& dir : {pictures_, other_}) {
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
        Pictures(1);
        // Written under a short name: the writer's temporary name beside it would be too long.
        WriteSolidPicture(pictures_ / "short.jpg", 640, 480, ColourOf(1), DIBIMAGE_TYPE_JPG);
        fs::rename(pictures_ / "short.jpg", pictures_ / longName);
        WriteBytes(namesake, "never listed");
        CThumbnailView& strip = Open();
        ASSERT_EQ(strip.List(1).Count(), 1);
        EXPECT_EQ(std::u16string(strip.List(1).items[0]->path), U(Picture(0)));

        Click(WM_LBUTTONDOWN, 20, 20);
        if (command == 1300)
            ms::test::AnswerFileDialog(U(other_ / "x"));
        ms::test::AnswerMessageBox(IDYES);
        Command(command);
        EXPECT_FALSE(fs::exists(Picture(0)));
        EXPECT_TRUE(fs::exists(pictures_ / longName));
        std::ifstream kept(namesake, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "never listed");
        EXPECT_FALSE(fs::exists(other_ / namesake.filename())) << "copied though never listed";

        strip.AppendFile(whole.c_str());
        EXPECT_EQ(strip.List(1).Count(), 0);

        dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
    }
}

TEST_F(StripTest, AfterSelectAllAClickSelectsOnlyTheItemClicked) {
    Pictures(4);
    CThumbnailView& strip = Open();
    Click(WM_LBUTTONDOWN, 20, 20);
    ms::test::CancelCommonDialog();
    Command(1300); // Save All selects all, then the operator cancels
    for (const auto& item : strip.List(1).items)
        EXPECT_EQ(item->flags, 7u);
    // A right click on pic2 and Delete from its popup delete pic2, not the first one.
    const RECT& slot = strip.Geometry().slotRects[2];
    ms::test::ChoosePopupCommand(1236);
    ms::test::AnswerMessageBox(IDYES);
    QWidget* w = ms::WidgetOf(Strip());
    const QPoint at(slot.left + 10 + 1, slot.top + 10 + 1); // client + border
    ms::test::SendMouse(w, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    ms::test::SendMouse(w, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    ms::test::Pump();
    ASSERT_FALSE(ms::test::ShownMenus().empty());
    const auto& items = ms::test::ShownMenus().back().items;
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].id, 1234u);
    EXPECT_EQ(items[8].id, 1274u);
    EXPECT_FALSE(fs::exists(Picture(2)));
    EXPECT_TRUE(fs::exists(Picture(0)));
    EXPECT_EQ(strip.List(1).Count(), 3);
}

TEST_F(StripTest, OpenHandsOverPicturesOfTheAcceptedSizesOnly) {
    WriteSolidPicture(pictures_ / "a.BMP", 640, 480, ColourOf(0), DIBIMAGE_TYPE_BMP);
    WriteSolidPicture(pictures_ / "b.Bmp", 640, 480, ColourOf(1), DIBIMAGE_TYPE_BMP);
    WriteSolidPicture(pictures_ / "c.jpg", 1024, 768, ColourOf(2), DIBIMAGE_TYPE_JPG);
    WriteSolidPicture(pictures_ / "d.jpg", 1600, 1200, ColourOf(3), DIBIMAGE_TYPE_JPG);
    Open();
    Command(1234);
    EXPECT_EQ(ms::test::ShownLog().back().text, u"Please select one image or video");
    const StripGeometry& g = g_thumbnailView->Geometry();
    for (int slot = 0; slot < 4; ++slot)
        Click(WM_LBUTTONDBLCLK, g.slotRects[slot].left + 5, 20);
    ASSERT_EQ(dlg_->opened.size(), 2u);
    EXPECT_EQ(dlg_->opened[0], U(pictures_ / "a.BMP"));
    EXPECT_EQ(dlg_->opened[1], U(pictures_ / "d.jpg"));
    // Gone between selection and hand-over: said with its name.
    Click(WM_LBUTTONDOWN, g.slotRects[3].left + 5, 20);
    dlg_->SendMessage(WM_COMMAND, 1234, 0);
    fs::remove(pictures_ / "d.jpg");
    ms::test::Pump();
    EXPECT_EQ(dlg_->opened.size(), 2u);
    EXPECT_EQ(ms::test::ShownLog().back().text, U(pictures_ / "d.jpg") + u"\nIt does not exist.");
}

} // namespace
