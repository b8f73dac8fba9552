// Wavenor's file list in its main window, driven headless: the slot count and slot geometry,
// scrolling by rows as snapshots are appended, the thumbnails of PNG and JPEG pictures and of
// recordings, the clicks over the list, save as with conversion and its refusals, delete and
// delete all of exactly the listed items.
#include "wifi/FileListView.h"
#include "wifi/SnapshotWriter.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiSettings.h"

#include "imaging/DibImage.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Registry.h"
#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include "tests/support/ChosenItemSaved.h"
#include "tests/support/MailStrip.h"
#include "tests/support/MjpegFrame.h"
#include "tests/support/Pump.h"
#include "tests/support/SelectionFrame.h"
#include "tests/support/ShownBoxes.h"
#include "tests/support/SolidPicture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UnwritablePlaces.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string U(const fs::path& p) {
    return ms::FromUtf8(p.string());
}

using mstest::WriteSolidPicture;

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

int CountBoxes(const char16_t* text) {
    int n = 0;
    for (const auto& s : ms::test::ShownLog())
        if (s.kind == ms::test::Shown::MessageBox && s.text == text)
            ++n;
    return n;
}

TEST(FileListGeometry, SlotCountIsEvenAndOnePerThirtyPixels) {
    const struct {
        int height, slotCount;
    } cases[] = {{510, 16}, {509, 16}, {480, 16}, {180, 6}, {89, 2}, {59, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ListSlotCount(c.height), c.slotCount) << c.height;
}

TEST(FileListGeometry, SlotsFillTwoColumnsRowByRow) {
    std::vector<RECT> rects = ListSlotRects(166, 180, 6);
    ASSERT_EQ(rects.size(), 6u);
    // (166 - 20) / 2 = 73 wide, (180 - 50) / 3 = 43 high.
    EXPECT_EQ(rects[0].left, 8);
    EXPECT_EQ(rects[0].top, 4);
    EXPECT_EQ(rects[0].right, 81);
    EXPECT_EQ(rects[0].bottom, 47);
    EXPECT_EQ(rects[1].left, 88);
    EXPECT_EQ(rects[1].top, 4);
    EXPECT_EQ(rects[2].left, 8);
    EXPECT_EQ(rects[2].top, 54);
    EXPECT_EQ(rects[5].bottom, 4 + 50 * 2 + 43);
    // Eight rows of (498 - 50) / 8 = 56 would end at 501, below the bottom: the rows share the
    // height less the gaps and 4 pixels above and below, (498 - 8 - 7 * 7) / 8 = 55 each.
    rects = ListSlotRects(166, 498, 16);
    ASSERT_EQ(rects.size(), 16u);
    EXPECT_EQ(rects[0].bottom, 59);
    EXPECT_EQ(rects[2].top, 66);
    EXPECT_EQ(rects[15].bottom, 4 + 62 * 7 + 55);
    // A list too short for one row has no slots (no division by zero rows).
    EXPECT_TRUE(ListSlotRects(166, 40, 0).empty());
}

// At any height, every row of the slots it counts lies inside the list with room for the
// selection frame (two pixels around the slot, the bottom edge inclusive), so that the last
// row, where the newest item is drawn, is seen whole and can be clicked.
TEST(FileListGeometry, EveryRowFitsInTheList) {
    for (int height = 60; height <= 1400; ++height) {
        const int slotCount = ListSlotCount(height);
        const std::vector<RECT> rects = ListSlotRects(166, height, slotCount);
        ASSERT_EQ(rects.size(), static_cast<size_t>(slotCount)) << height;
        EXPECT_GT(rects.back().bottom - rects.back().top, 0) << height;
        EXPECT_LE(rects.back().bottom + 3, height) << height;
    }
}

TEST(FileListGeometry, ScrollRangeAndLastRowByRowsOfTwo) {
    const struct {
        int count, slotCount, max, lastRow;
    } cases[] = {
        {0, 6, 2, 0}, {6, 6, 2, 0},  {7, 6, 3, 1},   {8, 6, 3, 1},
        {9, 6, 4, 2}, {12, 6, 5, 3}, {17, 16, 8, 1}, {40, 16, 19, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListScrollMax(c.count, c.slotCount), c.max) << c.count;
        EXPECT_EQ(ListLastRow(c.count, c.slotCount), c.lastRow) << c.count;
    }
}

TEST(FileListGeometry, RecordingOfCompanionOnlyForMp4Companions) {
    EXPECT_EQ(RecordingOfCompanion(u"/v/20260101000000.mp4.png"), u"/v/20260101000000.mp4");
    EXPECT_EQ(RecordingOfCompanion(u"/v/A.MP4.PNG"), u"/v/A.MP4");
    EXPECT_EQ(RecordingOfCompanion(u"/v/mp4shot.png"), u"");
    EXPECT_EQ(RecordingOfCompanion(u"/v/x.png"), u"");
}

// The main window with a record of the open requests it posts to itself; the requests stop
// here, so no player or photo-measure window opens over the test.
class COpeningDlg : public CWifiMicroscopeDlg {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_APP_SHOW_PICTURE || msg == WM_APP_SHOW_VIDEO) {
            opened.push_back(msg);
            return 0;
        }
        return CWifiMicroscopeDlg::WindowProc(msg, wp, lp);
    }
    std::vector<UINT> opened;
};

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
        RegDeleteKey(HKEY_CURRENT_USER, kWifiSettingsKey);
        ResetWifiSettings();
        ResetWifiGlobals();
        g_listShowsPictures = 1;
        fs::create_directories(Pictures());
        fs::create_directories(Videos());
        other_ = program_.parent_path() / (program_.filename().string() + "-other");
        fs::remove_all(other_);
        fs::create_directories(other_);
    }
    void TearDown() override {
        if (dlg_ && dlg_->m_hWnd)
            SendMessage(dlg_->m_hWnd, WM_CLOSE, 0, 0);
        dlg_.reset();
        ms::test::Pump();
        g_listShowsPictures = 1;
        ms::test::ResetSeams();
    }
    void Open() {
        dlg_ = std::make_unique<COpeningDlg>();
        ASSERT_TRUE(dlg_->Create(IDD_WAVENOR_MAIN));
        ms::test::Pump(6);
        ASSERT_NE(g_fileListView, nullptr);
        ms::test::GrabWindow(g_fileListView->m_hWnd); // the first paint lays the slotCount out
    }
    CFileListView& List() { return *g_fileListView; }
    fs::path Pictures() const { return program_ / "Favorite" / "Picture"; }
    fs::path Videos() const { return program_ / "Favorite" / "Video"; }
    void Picture(const char* name, int w = 64, int h = 48) {
        WriteSolidPicture(Pictures() / name, w, h, RGB(200, 40, 40), DIBIMAGE_TYPE_PNG);
    }
    void Recording(const char* name) {
        WriteBytes(Videos() / name, "mp4 data");
        WriteSolidPicture(Videos() / (std::string(name) + ".png"), 32, 24, RGB(0, 0, 0),
                          DIBIMAGE_TYPE_PNG);
    }
    // The screen point in the middle of slot `slot`.
    POINT SlotPoint(int slot) {
        const RECT& r = g_listSlotRects.at(static_cast<size_t>(slot));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(List().m_hWnd, &p);
        return p;
    }
    bool Select(int slot) {
        const POINT p = SlotPoint(slot);
        return List().SelectAt(static_cast<UINT>(p.x), static_cast<UINT>(p.y)) == 1;
    }
    // Anew for one case of a table: pictures a.png and b.png and two recordings, the window
    // open on the pictures or the videos, the first item drawn and selected.
    bool FreshListWithFirstSelected(bool videos) {
        TearDown();
        SetUp();
        Picture("a.png");
        Picture("b.png");
        Recording("20260101000000.mp4");
        Recording("20260101000100.mp4");
        Open();
        if (videos)
            SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
        ms::test::GrabWindow(List().m_hWnd);
        return Select(0);
    }
    void Mouse(UINT message, int slot) {
        MSG msg{};
        msg.hwnd = List().m_hWnd;
        msg.message = message;
        msg.pt = SlotPoint(slot);
        dlg_->PreTranslateMessage(&msg);
        ms::test::Pump();
    }
    std::vector<std::string> DrawnNames() {
        std::vector<std::string> out;
        const ThumbnailList& list = List().CurrentList();
        for (int i : List().DrawnItems())
            out.push_back(
                fs::path(ms::ToUtf8(list.items[static_cast<size_t>(i)]->path)).filename().string());
        return out;
    }
    SCROLLINFO Scroll() {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(List().m_hWnd, SB_VERT, &si);
        return si;
    }

    fs::path program_, other_;
    std::unique_ptr<COpeningDlg> dlg_;
};

TEST_F(FileListTest, ListsPicturesAndRecordingsAndDrawsTheirThumbnails) {
    Picture("a.png");
    WriteSolidPicture(Pictures() / "b.jpg", 64, 48, RGB(40, 200, 40), DIBIMAGE_TYPE_JPG);
    WriteBytes(Pictures() / "broken.png", std::string(200, 'x')); // no slot of its own
    WriteBytes(Pictures() / "tiny.png", "x");                     // 40 bytes or fewer: not listed
    Picture("c.png");
    Recording("20260101000000.mp4");
    Open();
    const QImage shown = ms::test::GrabWindow(List().m_hWnd);
    ASSERT_FALSE(shown.isNull());
    // The list after start-up: one slot per 30 pixels of its height.
    EXPECT_EQ(g_listSlotCount, ListSlotCount(g_listClientRect.bottom - g_listClientRect.top));
    EXPECT_EQ(g_listSlotRects.size(), static_cast<size_t>(g_listSlotCount));
    EXPECT_EQ(List().List(1).Count(), 4);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a.png", "b.jpg", "c.png"}));
    EXPECT_EQ(List().Cache().Decodes(), 4);

    const RECT& first = g_listSlotRects[0];
    const QRgb red = shown.pixel((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    EXPECT_GT(qRed(red), 150);
    EXPECT_LT(qGreen(red), 90);
    const RECT& third = g_listSlotRects[2]; // the broken PNG left no gap: c.png is here
    EXPECT_GT(qRed(shown.pixel((third.left + third.right) / 2, third.top + 5)), 150);
    EXPECT_EQ(shown.pixel(2, shown.height() - 3), qRgb(0xDF, 0xDF, 0xDF));

    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    EXPECT_EQ(g_listShowsPictures, 0);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"20260101000000.mp4.png"}));
}

// Every kept recording is listed, also without its list picture (none could be made: a full
// disk, or no "video.png" to copy or link to; a link that points at nothing is none either): at
// start and when it is added, by the name its picture would have, drawn with the program's
// "video.png" or, without one, as a plain dark slot. An empty file is no recording.
TEST_F(FileListTest, AKeptRecordingIsListedAlsoWithoutItsPicture) {
    Recording("20260101000000.mp4");
    WriteBytes(Videos() / "20260101000001.mp4", "mp4 data");
    WriteBytes(Videos() / "20260101000002.mp4", "mp4 data");
    fs::create_symlink(program_ / "video.png", Videos() / "20260101000002.mp4.png");
    WriteBytes(Videos() / "20260101000003.mp4", "");
    Open();
    ASSERT_GE(g_listSlotCount, 6);
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    EXPECT_EQ(DrawnNames(),
              (std::vector<std::string>{"20260101000000.mp4.png", "20260101000001.mp4.png",
                                        "20260101000002.mp4.png"}));
    const auto middle = [&](const QImage& shown, int slot) {
        const RECT& r = g_listSlotRects.at(static_cast<size_t>(slot));
        return shown.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    QImage shown = ms::test::GrabWindow(List().m_hWnd);
    EXPECT_EQ(middle(shown, 1), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(middle(shown, 2), qRgb(0x40, 0x40, 0x40));

    // With the program's picture there, that is what a recording added now shows.
    WriteSolidPicture(program_ / "video.png", 32, 24, RGB(40, 40, 200), DIBIMAGE_TYPE_PNG);
    WriteBytes(Videos() / "20260101000004.mp4", "mp4 data");
    List().AddVideo(U(Videos() / "20260101000004.mp4.png").c_str());
    EXPECT_EQ(DrawnNames().size(), 4u);
    EXPECT_EQ(DrawnNames().back(), "20260101000004.mp4.png");
    shown = ms::test::GrabWindow(List().m_hWnd);
    EXPECT_EQ(middle(shown, 1), qRgb(40, 40, 200));
    EXPECT_EQ(middle(shown, 3), qRgb(40, 40, 200));
}

// A snapshot listed with the thumbnail its writer made from the picture is drawn without its
// file being read again, and that thumbnail is the one the file itself gives.
TEST_F(FileListTest, ASnapshotListedWithItsWritersThumbnailIsNotDecodedAgain) {
    Open();
    const std::vector<unsigned char> jpeg = ms_test::GradientMjpegFrame(320, 256);
    const fs::path file = Pictures() / "20260304050607.png";
    const SIZE slot = List().ThumbnailSize();
    ASSERT_GT(slot.cx, 0);
    ThumbPicture made;
    ASSERT_TRUE(
        wifi::WritePngSnapshot(std::vector<BYTE>(jpeg.begin(), jpeg.end()), U(file), slot, &made));
    ThumbPicture decoded;
    ASSERT_EQ(DecodeThumbnail(U(file), slot.cx, slot.cy, decoded), ThumbStatus::Drawable);
    EXPECT_EQ(made.Width(), decoded.Width());
    EXPECT_EQ(made.Height(), decoded.Height());
    EXPECT_TRUE(made.bits == decoded.bits);

    const long before = List().Cache().Decodes();
    dlg_->ListPicture(U(file).c_str(), &made);
    ms::test::GrabWindow(List().m_hWnd);
    EXPECT_EQ(DrawnNames(), std::vector<std::string>{"20260304050607.png"});
    EXPECT_EQ(List().Cache().Decodes(), before);
}

// At start each list shows its last rows: the newest picture is on screen whether the
// count fills its last row or leaves one slot of it empty.
TEST_F(FileListTest, AtStartTheLastPictureIsOnScreen) {
    Open();
    const int slotCount = g_listSlotCount; // as the window's layout gives it
    ASSERT_GE(slotCount, 4);
    for (int count : {slotCount - 1, slotCount, slotCount + 1, slotCount + 2, slotCount + 5}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        for (int i = 0; i < count; ++i)
            Picture(("p" + std::to_string(100 + i) + ".png").c_str());
        Open();
        ASSERT_EQ(g_listSlotCount, slotCount);
        const std::vector<std::string> drawn = DrawnNames();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back(), "p" + std::to_string(100 + count - 1) + ".png");
        // Whole rows: an odd count leaves the last row's right slot empty.
        const int expected = count <= slotCount ? count : slotCount - count % 2;
        EXPECT_EQ(drawn.size(), static_cast<size_t>(expected));
    }
}

// Six pictures in six slots, then a seventh snapshot: rows 1 to 3 show items 2 to 6, the new
// one alone in the left column, and the bar ranges over rows 0 to 3 with a page of 3.
TEST_F(FileListTest, SeventhSnapshotScrollsOneRow) {
    for (const char* name : {"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"})
        Picture(name);
    Open();
    // A list that holds six slots.
    SetWindowPos(List().m_hWnd, nullptr, 0, 0, 170, 182 + 2, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(List().m_hWnd, &client);
    g_listSlotCount = ListSlotCount(client.bottom);
    ASSERT_EQ(g_listSlotCount, 6);
    List().FreeGdi();
    List().UpdateScrollBar();
    ms::test::GrabWindow(List().m_hWnd);
    EXPECT_EQ(DrawnNames().size(), 6u);
    EXPECT_EQ(List().CurrentList().firstVisible, 0);

    Picture("p6.png");
    dlg_->ListPicture(U(Pictures() / "p6.png").c_str());
    EXPECT_EQ(List().CurrentList().firstVisible, 1);
    EXPECT_EQ(DrawnNames(),
              (std::vector<std::string>{"p2.png", "p3.png", "p4.png", "p5.png", "p6.png"}));
    EXPECT_TRUE(List().CurrentList().IsSelected(6));
    SCROLLINFO si = Scroll();
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 3);
    EXPECT_EQ(si.nPage, 3u);
    EXPECT_EQ(si.nPos, 1);

    // Scrolling by rows, up to the last full page (row 1 of four rows, three to a page); the
    // end of a scroll changes nothing.
    const struct {
        int code, row;
    } steps[] = {{SB_TOP, 0},       {SB_LINEDOWN, 1}, {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1},
                 {SB_ENDSCROLL, 1}, {SB_TOP, 0},      {SB_LINEUP, 0},   {SB_BOTTOM, 1},
                 {SB_PAGEUP, 0},    {SB_PAGEDOWN, 1}};
    for (const auto& s : steps) {
        SendMessage(List().m_hWnd, WM_VSCROLL, MAKEWPARAM(s.code, 0), 0);
        EXPECT_EQ(List().CurrentList().firstVisible, s.row) << s.code;
        EXPECT_EQ(Scroll().nPos, s.row) << s.code;
    }
    EXPECT_EQ(DrawnNames().size(), 5u) << "rows 1 to 3 of the seven items stay on screen";
}

// The newest picture stands in the last slot drawn at every size of the window: at start-up,
// maximised right after it and restored again, for counts on either side of each size's slot
// count. Every visible row is drawn whole (none over empty space, none cut off below), the
// newest is drawn there, a click there selects it and Save As offers its name; the bar's end
// is that page.
TEST_F(FileListTest, TheNewestPictureIsInTheLastSlotAtEverySize) {
    Open();
    const int normal = g_listSlotCount;
    SendMessage(dlg_->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ms::test::Pump();
    const int maximised = g_listSlotCount;
    ASSERT_GE(normal, 4);
    ASSERT_GE(maximised, 4);

    const auto name = [](int i) { return "p" + std::to_string(100 + i) + ".png"; };
    std::vector<int> counts;
    for (int slotCount : {normal, maximised})
        for (int count : {slotCount - 1, slotCount, slotCount + 1})
            counts.push_back(count);
    counts.insert(counts.end(), {40, 41});
    for (int count : counts) {
        TearDown();
        SetUp();
        for (int i = 0; i + 1 < count; ++i)
            Picture(name(i).c_str());
        WriteSolidPicture(Pictures() / name(count - 1), 64, 48, RGB(40, 200, 40),
                          DIBIMAGE_TYPE_PNG);
        Open();
        for (const char* size : {"normal", "maximised", "restored"}) {
            SCOPED_TRACE(testing::Message() << count << " pictures, " << size);
            if (size == std::string("maximised"))
                SendMessage(dlg_->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            else if (size == std::string("restored"))
                SendMessage(dlg_->m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            ms::test::Pump();
            const QImage shown = ms::test::GrabWindow(List().m_hWnd);
            const int slotCount = g_listSlotCount;
            const std::vector<std::string> drawn = DrawnNames();
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn.size(),
                      static_cast<size_t>(count <= slotCount ? count : slotCount - count % 2));
            EXPECT_EQ(drawn.back(), name(count - 1));

            // Its slot, with the frame around it, lies inside the list; the newest is drawn
            // there.
            const int last = static_cast<int>(drawn.size()) - 1;
            const RECT r = g_listSlotRects.at(static_cast<size_t>(last));
            RECT client;
            GetClientRect(List().m_hWnd, &client);
            EXPECT_LE(r.bottom + 3, client.bottom);
            const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ASSERT_TRUE(shown.rect().contains(centre));
            EXPECT_GT(qGreen(shown.pixel(centre)), 150);
            EXPECT_LT(qRed(shown.pixel(centre)), 90);

            Mouse(WM_LBUTTONDOWN, last);
            WCHAR path[MAX_PATH] = {};
            ASSERT_NE(List().GetSelectedPath(path), 0u);
            EXPECT_EQ(std::u16string(path), U(Pictures() / name(count - 1)));
            ms::test::CancelCommonDialog();
            dlg_->OnSave();
            ASSERT_FALSE(ms::test::ShownCommonDialogs().empty());
            EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName,
                      ms::FromUtf8("p" + std::to_string(100 + count - 1)));

            // The bar ends at this page: down and to the bottom change nothing.
            const int first = List().CurrentList().firstVisible;
            EXPECT_EQ(Scroll().nPos, first);
            for (int code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}) {
                SendMessage(List().m_hWnd, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
                EXPECT_EQ(List().CurrentList().firstVisible, first) << "code " << code;
            }
            EXPECT_EQ(DrawnNames().back(), name(count - 1));
        }
    }
}

// A new snapshot is the selected picture, framed and taken by Save As and E-Mail, whether the
// list had room for it or scrolled to show it, and whether a picture was selected before; one
// taken while the videos are shown is the selected picture when the pictures come back.
TEST_F(FileListTest, ANewSnapshotIsTheSelectedPictureForSaveAsAndMail) {
    setenv("TMPDIR", std::getenv("HOME"), 1); // the private mail folder
    Open();
    const int slotCount = g_listSlotCount;
    ASSERT_GE(slotCount, 4);
    const auto name = [](int i) { return "p" + std::to_string(100 + i) + ".png"; };
    const auto saved = [&](const std::string& item) {
        fs::remove(other_ / "newest.png");
        ms::test::AnswerFileDialog(U(other_ / "newest.png"));
        dlg_->OnSave();
        std::ifstream a(Pictures() / item, std::ios::binary), b(other_ / "newest.png");
        return fs::exists(other_ / "newest.png") &&
               std::string(std::istreambuf_iterator<char>(a), {}) ==
                   std::string(std::istreambuf_iterator<char>(b), {});
    };
    for (const int before : {slotCount - 1, slotCount, slotCount + 1}) {
        SCOPED_TRACE(testing::Message() << before << " pictures before");
        TearDown();
        SetUp();
        for (int i = 0; i < before; ++i)
            Picture(name(i).c_str());
        Open();
        ASSERT_EQ(g_listSlotCount, slotCount);
        Mouse(WM_LBUTTONDOWN, 0); // an older picture selected first

        Picture(name(before).c_str(), 64, 48);
        dlg_->ListPicture(U(Pictures() / name(before)).c_str());
        ms::test::GrabWindow(List().m_hWnd);
        const std::vector<std::string> drawn = DrawnNames();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back(), name(before));
        const ThumbnailList& list = List().CurrentList();
        for (int i = 0; i < before; ++i)
            EXPECT_FALSE(list.IsSelected(i)) << i;
        EXPECT_TRUE(list.IsSelected(before));

        EXPECT_TRUE(saved(name(before)));
        ms::test::ResetSeams();
        ms::test::AwaitMailStrip(IDD_MAIL);
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_EMAIL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_EMAIL)));
        EXPECT_EQ(CountBoxes(u"Please select an image or video"), 0);
        EXPECT_EQ(fs::path(ms::test::MailAttachment()).stem().string(),
                  fs::path(name(before)).stem().string());

        // The frame is drawn around its slot and no other: a drawing with nothing selected
        // differs from it there only.
        const QImage framed = ms::test::GrabWindow(List().m_hWnd);
        POINT beside{2, 2};
        ClientToScreen(List().m_hWnd, &beside);
        EXPECT_EQ(List().SelectAt(static_cast<UINT>(beside.x), static_cast<UINT>(beside.y)), 0);
        const QImage plain = ms::test::GrabWindow(List().m_hWnd);
        ASSERT_EQ(framed.size(), plain.size());
        const RECT& r = g_listSlotRects.at(drawn.size() - 1);
        const ms::test::FrameChange change = ms::test::ChangeAroundSlot(framed, plain, r);
        EXPECT_GT(change.inside, 0);
        EXPECT_EQ(change.outside, 0);
    }

    // Taken while the videos are shown: selected in the picture list, for when it comes back.
    const auto tab = [&](int id) {
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, id)));
    };
    tab(IDC_VIDEO_TAB);
    Picture("z.png");
    dlg_->ListPicture(U(Pictures() / "z.png").c_str());
    tab(IDC_PICTURE_TAB);
    EXPECT_TRUE(saved("z.png"));
}

// At every size the window can be given, from the least it allows up, at any width, and
// maximised and restored: the list lies inside the window, every row it counts inside the
// list with room for its frame, and the newest picture is drawn in the last slot. The least
// size still shows a row, and the operator's small window (300 x 200) is one of the sizes.
TEST_F(FileListTest, EveryCountedRowIsInsideTheWindowAtEverySizeItAllows) {
    const auto name = [](int i) { return "p" + std::to_string(100 + i) + ".png"; };
    for (int i = 0; i < 41; ++i)
        Picture(name(i).c_str());
    Open();
    const HWND window = dlg_->m_hWnd;
    const auto size = [&](int width, int height) {
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        ms::test::Pump();
    };
    const auto check = [&] {
        RECT client;
        GetClientRect(window, &client);
        RECT list;
        GetWindowRect(List().m_hWnd, &list);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&list), 2);
        EXPECT_GE(list.left, 0);
        EXPECT_GE(list.top, 0);
        EXPECT_LE(list.right, client.right);
        EXPECT_LE(list.bottom, client.bottom);
        RECT inside;
        GetClientRect(List().m_hWnd, &inside);
        ms::test::GrabWindow(List().m_hWnd); // the paint lays the slots out
        ASSERT_GE(g_listSlotCount, 2);
        EXPECT_EQ(g_listSlotCount, ListSlotCount(inside.bottom));
        ASSERT_EQ(g_listSlotRects.size(), static_cast<size_t>(g_listSlotCount));
        for (const RECT& r : g_listSlotRects) {
            EXPECT_LT(r.top, r.bottom);
            EXPECT_GE(r.left - 2, 0);
            EXPECT_GE(r.top - 2, 0);
            EXPECT_LE(r.right + 3, inside.right);
            EXPECT_LE(r.bottom + 3, inside.bottom);
        }
        const std::vector<std::string> drawn = DrawnNames();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back(), name(40));
        EXPECT_EQ(drawn.size(), static_cast<size_t>(g_listSlotCount - 1));
    };

    // The least size: what a request for less gives.
    size(1, 1);
    RECT least;
    GetWindowRect(window, &least);
    const int leastWidth = least.right - least.left, leastHeight = least.bottom - least.top;
    EXPECT_GT(leastWidth, 170);
    EXPECT_LE(leastWidth, 300);
    EXPECT_LE(leastHeight, 200);
    {
        SCOPED_TRACE("the least size");
        check();
    }
    for (int height = leastHeight; height <= 1300; height += height < leastHeight + 60 ? 1 : 23) {
        SCOPED_TRACE(testing::Message() << leastWidth << " x " << height);
        size(leastWidth, height);
        check();
    }
    for (const int width : {300, 835, 1400})
        for (const int height : {leastHeight, 200, 263, 610, 1000}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            size(width, height);
            RECT r;
            GetWindowRect(window, &r);
            EXPECT_EQ(r.right - r.left, width);
            EXPECT_EQ(r.bottom - r.top, height);
            check();
        }
    // Maximised, restored, and sized again after the restore.
    for (const UINT command : {SC_MAXIMIZE, SC_RESTORE}) {
        SCOPED_TRACE(command == SC_MAXIMIZE ? "maximised" : "restored");
        SendMessage(window, WM_SYSCOMMAND, command, 0);
        ms::test::Pump();
        check();
    }
    for (const int height : {200, leastHeight, 450}) {
        SCOPED_TRACE(testing::Message() << "300 x " << height << " after a restore");
        size(300, height);
        check();
    }
}

TEST_F(FileListTest, ClicksSelectAndOpenByTheListNotByTheName) {
    Picture("mp4shot.png");
    Recording("20260101000000.mp4");
    Open();
    Mouse(WM_LBUTTONDOWN, 0);
    WCHAR path[MAX_PATH];
    ASSERT_NE(List().GetSelectedPath(path), 0u);
    EXPECT_EQ(std::u16string(path), U(Pictures() / "mp4shot.png"));
    // A press beside every item clears the selection.
    Mouse(WM_LBUTTONDOWN, 5);
    EXPECT_EQ(List().GetSelectedPath(path), 0u);

    Mouse(WM_LBUTTONDBLCLK, 0);
    EXPECT_EQ(std::u16string(dlg_->m_selectedPath), U(Pictures() / "mp4shot.png"));
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    Mouse(WM_LBUTTONDBLCLK, 0);
    EXPECT_EQ(std::u16string(dlg_->m_selectedPath), U(Videos() / "20260101000000.mp4.png"));
    EXPECT_EQ(dlg_->opened, (std::vector<UINT>{WM_APP_SHOW_PICTURE, WM_APP_SHOW_VIDEO}));

    // A right click on an item shows the list menu; beside the items, nothing.
    ms::test::ChoosePopupCommand(0);
    Mouse(WM_RBUTTONDOWN, 0);
    ASSERT_EQ(ms::test::ShownMenus().size(), 1u);
    EXPECT_EQ(ms::test::ShownMenus()[0].menu, dlg_->ListMenu());
    Mouse(WM_RBUTTONDOWN, 5);
    EXPECT_EQ(ms::test::ShownMenus().size(), 1u);
}

// A click acts on the item drawn under the pointer also when a file of the list went from
// outside since the list was drawn; the file that went leaves the list after the click. A
// double click opens that item and Delete from a right click's menu deletes its file and no
// other; when the item clicked is the one whose file went, they say so, naming it, and do
// nothing else. The list shows its last rows, the last one half full, so that a removal brings
// the view up a row.
TEST_F(FileListTest, AClickActsOnTheItemDrawnUnderThePointerAfterAFileWentFromOutside) {
    Open();
    const int slotCount = g_listSlotCount;
    ASSERT_GE(slotCount, 4);
    const int count = slotCount + 1;
    const auto name = [](int i) { return "p" + std::to_string(100 + i) + ".png"; };
    enum class Way { Click, DoubleClick, RightClickDelete };
    const struct Where {
        const char* name;
        int clicked, removed; // slots
    } places[] = {{"before", 2, 0}, {"at", 1, 1}, {"after", 0, 1}};
    for (const Where& where : places)
        for (const Way way : {Way::Click, Way::DoubleClick, Way::RightClickDelete}) {
            SCOPED_TRACE(testing::Message() << "removed " << where.name << " the slot clicked, way "
                                            << static_cast<int>(way));
            TearDown();
            SetUp();
            for (int i = 0; i < count; ++i)
                Picture(name(i).c_str());
            Open();
            ASSERT_EQ(g_listSlotCount, slotCount);
            const ThumbnailList& list = List().CurrentList();
            const int first = 2 * list.firstVisible;
            ASSERT_EQ(first, 2);
            const fs::path clicked = Pictures() / name(first + where.clicked);
            const fs::path removed = Pictures() / name(first + where.removed);
            fs::remove(removed);
            const size_t shownBefore = ms::test::ShownLog().size();

            switch (way) {
            case Way::Click:
                Mouse(WM_LBUTTONDOWN, where.clicked);
                break;
            case Way::DoubleClick:
                Mouse(WM_LBUTTONDBLCLK, where.clicked);
                break;
            case Way::RightClickDelete:
                ms::test::ChoosePopupCommand(ID_FILE_DELETE);
                ms::test::PressInDialog(IDD_CONFIRM, IDOK);
                Mouse(WM_RBUTTONDOWN, where.clicked);
                break;
            }

            const std::vector<std::u16string> said = ms::test::BoxTextsSince(shownBefore);
            const bool deleted = way == Way::RightClickDelete && clicked != removed;
            for (int i = 0; i < count; ++i)
                if (Pictures() / name(i) != removed)
                    EXPECT_EQ(fs::exists(Pictures() / name(i)),
                              !(deleted && Pictures() / name(i) == clicked))
                        << i;
            EXPECT_EQ(list.IndexOf(U(removed)), -1) << "what went leaves the list";
            EXPECT_EQ(list.Count(), deleted ? count - 2 : count - 1);
            WCHAR path[MAX_PATH] = {};
            if (clicked == removed) {
                // Nothing to act on: a plain click selects nothing and says nothing, the
                // commands name the file that went.
                EXPECT_EQ(List().GetSelectedPath(path), 0u);
                EXPECT_TRUE(dlg_->opened.empty());
                EXPECT_TRUE(ms::test::ShownMenus().empty());
                if (way == Way::Click)
                    EXPECT_TRUE(said.empty());
                else
                    EXPECT_EQ(said,
                              std::vector<std::u16string>{U(removed) + u"\nIt does not exist."});
                continue;
            }
            EXPECT_TRUE(said.empty());
            if (way == Way::Click) {
                ASSERT_NE(List().GetSelectedPath(path), 0u);
                EXPECT_EQ(std::u16string(path), U(clicked));
            } else if (way == Way::DoubleClick) {
                EXPECT_EQ(std::u16string(dlg_->m_selectedPath), U(clicked));
                EXPECT_EQ(dlg_->opened, std::vector<UINT>{WM_APP_SHOW_PICTURE});
            }
        }
}

// Every command on the selected item whose file went from outside, deleted or renamed, says
// so, naming the file, does nothing else, and the item leaves the list: Open, Save As, E-Mail
// and Delete (also when the file goes while Delete's question stands), for a picture and for a
// recording. A recording item went with its recording and its list picture; a recording that
// went by itself is named by the commands that need it, and its item stays.
TEST_F(FileListTest, ACommandOnAnItemWhoseFileWentSaysSo) {
    setenv("TMPDIR", std::getenv("HOME"), 1); // the private mail folder
    enum class Loss { Deleted, Renamed, DuringTheQuestion, RecordingGone };
    const struct Case {
        UINT command;
        bool videos;
        Loss loss;
    } cases[] = {
        {ID_FILE_OPEN, false, Loss::Deleted},
        {ID_FILE_SAVE_AS, false, Loss::Renamed},
        {ID_FILE_EMAIL, false, Loss::Deleted},
        {ID_FILE_DELETE, false, Loss::Renamed},
        {ID_FILE_DELETE, false, Loss::DuringTheQuestion},
        {ID_FILE_OPEN, true, Loss::Deleted},
        {ID_FILE_SAVE_AS, true, Loss::RecordingGone},
        {ID_FILE_EMAIL, true, Loss::RecordingGone},
        {ID_FILE_DELETE, true, Loss::DuringTheQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << (c.videos ? " video" : "")
                                        << " loss " << static_cast<int>(c.loss));
        ASSERT_TRUE(FreshListWithFirstSelected(c.videos));
        WCHAR selected[MAX_PATH] = {};
        ASSERT_NE(List().GetSelectedPath(selected), 0u);
        const fs::path item = ms::ToUtf8(selected);
        const fs::path recording = c.videos ? fs::path(item).replace_extension() : fs::path();
        const fs::path gone = c.loss == Loss::RecordingGone ? recording : item;
        const auto remove = [&] {
            fs::remove(gone);
            if (c.videos && c.loss != Loss::RecordingGone)
                fs::remove(recording);
        };
        if (c.loss == Loss::Renamed)
            fs::rename(item, item.parent_path() / "renamed.png");
        else if (c.loss != Loss::DuringTheQuestion)
            remove();
        const size_t shownBefore = ms::test::ShownLog().size();

        ms::test::AnswerFileDialog(U(other_ / "copy.png"));
        ms::test::PressInDialog(IDD_NOTICE, IDOK); // a failed save's notice, should one come
        ms::test::AnswerDialog(IDD_CONFIRM, [&](HWND h) {
            if (c.loss == Loss::DuringTheQuestion)
                remove();
            SendMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(h, IDOK)));
        });
        SendMessage(dlg_->m_hWnd, WM_COMMAND, c.command, 0);
        ms::test::Pump();

        std::vector<std::u16string> said;
        bool mailed = false;
        for (size_t i = shownBefore; i < ms::test::ShownLog().size(); ++i) {
            const ms::test::Shown& shown = ms::test::ShownLog()[i];
            if (shown.kind == ms::test::Shown::MessageBox)
                said.push_back(shown.text);
            mailed =
                mailed || (shown.kind == ms::test::Shown::Dialog && shown.templateId == IDD_MAIL);
        }
        EXPECT_EQ(said, std::vector<std::u16string>{U(gone) + u"\nIt does not exist."});
        EXPECT_TRUE(dlg_->opened.empty());
        EXPECT_FALSE(mailed);
        EXPECT_FALSE(fs::exists(other_ / "copy.png"));
        EXPECT_EQ(List().CurrentList().IndexOf(U(item)), c.loss == Loss::RecordingGone ? 0 : -1)
            << "an item whose own file went leaves the list";
        // Nothing else was deleted.
        EXPECT_TRUE(fs::exists(Pictures() / "b.png"));
        EXPECT_TRUE(fs::exists(Videos() / "20260101000100.mp4"));
        EXPECT_TRUE(fs::exists(Videos() / "20260101000100.mp4.png"));
    }
}

// A recording kept without its list picture stands in the list by that picture's name: it has
// not gone. A click selects it and it stays listed, and the commands take its recording without
// a word.
TEST_F(FileListTest, ARecordingListedWithoutItsPictureIsNoFileThatWent) {
    WriteBytes(Videos() / "20260101000001.mp4", "mp4 data");
    Open();
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    ASSERT_EQ(DrawnNames(), std::vector<std::string>{"20260101000001.mp4.png"});
    ASSERT_TRUE(Select(0));
    Mouse(WM_LBUTTONDBLCLK, 0);
    EXPECT_EQ(dlg_->opened, std::vector<UINT>{WM_APP_SHOW_VIDEO});
    ms::test::AnswerFileDialog(U(other_ / "clip.mp4"));
    dlg_->OnSave();
    std::ifstream clip(other_ / "clip.mp4", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(clip), {}), "mp4 data");
    EXPECT_EQ(List().CurrentList().Count(), 1);
    for (const ms::test::Shown& shown : ms::test::ShownLog())
        EXPECT_NE(shown.kind, ms::test::Shown::MessageBox) << ms::ToUtf8(shown.text);

    ms::test::PressInDialog(IDD_CONFIRM, IDOK);
    dlg_->OnFileDelete();
    EXPECT_FALSE(fs::exists(Videos() / "20260101000001.mp4"));
    EXPECT_EQ(List().CurrentList().Count(), 0);
}

TEST_F(FileListTest, SaveAsConvertsByTheTargetsEndingAndRefusesTheListsOwnFolder) {
    Picture("a.png", 80, 60);
    Recording("20260101000000.mp4");
    Open();
    ASSERT_TRUE(Select(0));

    // PNG to "B.JPG": a JPEG of the same size.
    ms::test::AnswerFileDialog(U(other_ / "B.JPG"));
    dlg_->OnSave();
    CDibImage jpeg(U(other_ / "B.JPG").c_str(), DIBIMAGE_TYPE_JPG);
    ASSERT_TRUE(jpeg.IsValid());
    EXPECT_EQ(jpeg.GetWidth(), 80u);
    EXPECT_EQ(jpeg.GetHeight(), 60u);
    // To "c.Png": the file as it is.
    ms::test::AnswerFileDialog(U(other_ / "c.Png"));
    dlg_->OnSave();
    std::ifstream a(Pictures() / "a.png", std::ios::binary), c(other_ / "c.Png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(c), {}));

    // To a name of another format: nothing written, and the failure said with the types that
    // can be written.
    const size_t shownBefore = ms::test::ShownLog().size();
    ms::test::AnswerFileDialog(U(other_ / "b.gif"));
    ms::test::PressInDialog(IDD_NOTICE, IDOK); // a notice instead, should one come
    dlg_->OnSave();
    EXPECT_FALSE(fs::exists(other_ / "b.gif"));
    EXPECT_EQ(
        ms::test::BoxTextsSince(shownBefore),
        std::vector<std::u16string>{u"Save failed\n" + U(other_ / "b.gif") +
                                    u"\nOnly these types of file can be written: .png, .jpg"});

    // Into the picture folder itself: the message, and nothing written.
    const auto before = Names(Pictures());
    ms::test::AnswerFileDialog(U(Pictures() / "again.png"));
    dlg_->OnSave();
    EXPECT_EQ(CountBoxes(u"Can't save file to temp directory!"), 1);
    EXPECT_EQ(Names(Pictures()), before);

    // A picture that gives nothing to convert is said with the file and why, not passed off as
    // saved.
    WriteBytes(Pictures() / "a.png", std::string(100, 'x'));
    const size_t unreadable = ms::test::ShownLog().size();
    ms::test::AnswerFileDialog(U(other_ / "d.jpg"));
    ms::test::PressInDialog(IDD_NOTICE, IDOK); // a notice instead, should one come
    dlg_->OnSave();
    EXPECT_FALSE(fs::exists(other_ / "d.jpg"));
    EXPECT_EQ(ms::test::BoxTextsSince(unreadable),
              std::vector<std::u16string>{u"imageSave Create fail\n" + U(Pictures() / "a.png") +
                                          u"\nIt is not a picture that can be read."});

    // A recording is saved as its MP4; into the video folder it is refused.
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    ASSERT_TRUE(Select(0));
    ms::test::AnswerFileDialog(U(other_ / "clip.mp4"));
    dlg_->OnSave();
    std::ifstream clip(other_ / "clip.mp4", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(clip), {}), "mp4 data");
    ms::test::AnswerFileDialog(U(Videos() / "clip.mp4"));
    dlg_->OnSave();
    EXPECT_EQ(CountBoxes(u"Can't save file to temp directory!"), 2);
    EXPECT_FALSE(fs::exists(Videos() / "clip.mp4"));
}

// Save As copies the item the operator chose, by selecting it or by its own menu, whose name the
// dialog proposed, whatever is selected when the menu or the dialog closes: a recording that
// ends while either stands is listed and selected. An item whose file went meanwhile is said so
// and nothing is written.
TEST_F(FileListTest, SaveAsSavesTheItemTheOperatorChose) {
    for (const mstest::ChosenItemCase& c : mstest::kChosenItemCases) {
        SCOPED_TRACE(c.Name());
        ASSERT_TRUE(FreshListWithFirstSelected(c.videos));
        const fs::path chosen = c.videos ? Videos() / "20260101000000.mp4" : Pictures() / "a.png";
        const fs::path newer =
            c.videos ? Videos() / "20260101000200.mp4.png" : Pictures() / "c.png";
        if (c.videos)
            WriteBytes(Videos() / "20260101000200.mp4", std::string(5000, 'N'));
        WriteSolidPicture(newer, 120, 90, RGB(10, 90, 200), DIBIMAGE_TYPE_PNG);

        const fs::path target = other_ / (c.videos ? "copy.mp4" : "copy.png");
        mstest::ScriptSaveAs(c, ID_FILE_SAVE_AS, target, [&] {
            if (c.videos)
                List().AddVideo(U(newer).c_str());
            else
                List().AddSnapshot(U(newer).c_str());
            EXPECT_TRUE(List().CurrentList().items.back()->flags & kThumbSelectedBit);
            if (c.gone)
                fs::remove(chosen);
        });
        const size_t before = ms::test::ShownLog().size();
        if (c.menu) {
            Mouse(WM_RBUTTONDOWN, 0);
        } else {
            dlg_->OnSave();
        }
        if (!c.menu || !c.gone) {
            ASSERT_FALSE(ms::test::ShownCommonDialogs().empty());
            EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName,
                      c.videos ? u"20260101000000.mp4" : u"a");
        }
        mstest::ExpectChosenItemSaved(chosen, target, c.gone, before);
    }
}

// Save As onto a folder that cannot be written or a disk that fills says the target and why,
// once, and leaves no file: a picture copied or converted, and a recording.
TEST_F(FileListTest, SaveAsThatCannotWriteSaysWhereAndWhy) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the copy
        return;
    Picture("a.png", 640, 480);
    WriteBytes(Videos() / "20260101000000.mp4", std::string(4096, 'R')); // more than the room
    WriteSolidPicture(Videos() / "20260101000000.mp4.png", 32, 24, RGB(0, 0, 0), DIBIMAGE_TYPE_PNG);
    ASSERT_GT(fs::file_size(Pictures() / "a.png"), 200u) << "must fill the full disk's room";
    Open();
    const auto places = mstest::UnwritablePlaces(other_);
    const struct Case {
        UINT tab;
        const char* target;
        const char16_t* first;
    } cases[] = {
        {IDC_PICTURE_TAB, "copy.png", u"Save failed"},
        {IDC_PICTURE_TAB, "converted.jpg", u"Conpress fail"},
        {IDC_VIDEO_TAB, "clip.mp4", u"Save failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(c.tab, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, static_cast<int>(c.tab))));
        mstest::ExpectSaveSaysWhereAndWhy(places, c.target, c.first, [&](const auto& path) {
            EXPECT_TRUE(Select(0));
            const size_t before = ms::test::ShownLog().size();
            ms::test::AnswerFileDialog(path);
            ms::test::PressInDialog(IDD_NOTICE, IDOK); // a notice instead, should one come
            dlg_->OnSave();
            EXPECT_TRUE(fs::is_empty(fs::path(ms::ToUtf8(path)).parent_path()));
            for (size_t i = before; i < ms::test::ShownLog().size(); ++i)
                EXPECT_NE(ms::test::ShownLog()[i].templateId, static_cast<UINT>(IDD_NOTICE));
            return ms::test::BoxTextsSince(before);
        });
        EXPECT_EQ(List().CurrentList().Count(), 1);
    }
    mstest::MakeWritable(places);
}

TEST_F(FileListTest, DeleteTakesTheListedItemAndItsRecordingOnly) {
    Recording("20260101000000.mp4");
    Recording("20260101000100.mp4");
    WriteBytes(Videos() / "notes.txt", "kept");
    Open();
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    ASSERT_TRUE(Select(0));

    // Cancel keeps everything.
    ms::test::PressInDialog(IDD_CONFIRM, IDCANCEL);
    dlg_->OnFileDelete();
    EXPECT_EQ(Names(Videos()).size(), 5u);

    ms::test::PressInDialog(IDD_CONFIRM, IDOK);
    dlg_->OnFileDelete();
    EXPECT_EQ(Names(Videos()), (std::vector<std::string>{"20260101000100.mp4",
                                                         "20260101000100.mp4.png", "notes.txt"}));
    EXPECT_EQ(List().CurrentList().Count(), 1);

    // Nothing selected: the text, and no question.
    dlg_->OnFileDelete();
    EXPECT_EQ(CountBoxes(u"Please select an image or video"), 1);
}

// Delete All with a picture named "mp4shot.png" selected empties the picture list, and the
// video folder is not touched; files that are not listed stay.
TEST_F(FileListTest, DeleteAllDeletesExactlyTheListedItemsOfTheListShown) {
    Picture("mp4shot.png");
    Picture("b.png");
    WriteBytes(Pictures() / "readme.txt", "kept");
    Recording("20260101000000.mp4");
    Open();
    ASSERT_TRUE(Select(1));
    WCHAR selected[MAX_PATH];
    ASSERT_NE(List().GetSelectedPath(selected), 0u);
    ASSERT_EQ(std::u16string(selected), U(Pictures() / "mp4shot.png"));
    ms::test::PressInDialog(IDD_CONFIRM, IDOK);
    dlg_->OnFileDeleteAll();
    EXPECT_EQ(Names(Pictures()), (std::vector<std::string>{"readme.txt"}));
    EXPECT_EQ(Names(Videos()),
              (std::vector<std::string>{"20260101000000.mp4", "20260101000000.mp4.png"}));
    EXPECT_EQ(List().CurrentList().Count(), 0);
    EXPECT_EQ(List().List(0).Count(), 1);

    // The videos: each companion picture with its recording.
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    WriteBytes(Videos() / "other.bin", "kept");
    ASSERT_TRUE(Select(0));
    ms::test::PressInDialog(IDD_CONFIRM, IDOK);
    dlg_->OnFileDeleteAll();
    EXPECT_EQ(Names(Videos()), (std::vector<std::string>{"other.bin"}));
}

// A recording that ends while "Are you sure to delete all?" stands joins the list; the answer
// deletes what was listed when the operator asked, not the new recording.
TEST_F(FileListTest, DeleteAllKeepsARecordingListedWhileItsQuestionStands) {
    Recording("20260101000000.mp4");
    Open();
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, IDC_VIDEO_TAB)));
    ASSERT_TRUE(Select(0));
    ms::test::AnswerDialog(IDD_CONFIRM, [&](HWND confirm) {
        Recording("20260101000100.mp4");
        List().AddVideo(U(Videos() / "20260101000100.mp4.png").c_str());
        SendMessage(confirm, WM_COMMAND, IDOK, 0);
    });
    dlg_->OnFileDeleteAll();
    EXPECT_EQ(Names(Videos()),
              (std::vector<std::string>{"20260101000100.mp4", "20260101000100.mp4.png"}));
    ASSERT_EQ(List().CurrentList().Count(), 1);
    EXPECT_EQ(std::u16string(List().CurrentList().items[0]->path),
              U(Videos() / "20260101000100.mp4.png"));
}

// A deletion the folder refuses, or that a folder under the name of one of an item's files
// would stop, is said once with the file and why, and deletes nothing: Delete and Delete All of
// pictures and recordings. A recording and its companion picture go together or not at all.
TEST_F(FileListTest, ADeletionThatIsRefusedIsSaidAndTakesNothing) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the deletion
        return;
    enum class Refusal { Folder, PictureIsFolder, RecordingIsFolder };
    const struct Case {
        UINT command;
        bool videos;
        Refusal refusal;
    } cases[] = {
        {ID_FILE_DELETE, false, Refusal::Folder},
        {ID_FILE_DELETE_ALL, false, Refusal::Folder},
        {ID_FILE_DELETE, true, Refusal::Folder},
        {ID_FILE_DELETE, true, Refusal::PictureIsFolder},
        {ID_FILE_DELETE_ALL, true, Refusal::RecordingIsFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << (c.videos ? " video" : "")
                                        << " refusal " << static_cast<int>(c.refusal));
        ASSERT_TRUE(FreshListWithFirstSelected(c.videos));
        const fs::path folder = c.videos ? Videos() : Pictures();
        const fs::path first =
            c.videos ? Videos() / "20260101000000.mp4.png" : Pictures() / "a.png";
        fs::path refused = first;
        int error = EACCES;
        if (c.refusal == Refusal::Folder) {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            if (c.refusal == Refusal::RecordingIsFolder)
                refused = Videos() / "20260101000000.mp4";
            fs::remove(refused);
            fs::create_directories(refused / "kept");
            error = EISDIR;
        }
        const std::vector<std::string> before = Names(folder);
        const size_t shownBefore = ms::test::ShownLog().size();

        ms::test::PressInDialog(IDD_CONFIRM, IDOK);
        SendMessage(dlg_->m_hWnd, WM_COMMAND, c.command, 0);
        ms::test::Pump();

        EXPECT_EQ(ms::test::BoxTextsSince(shownBefore),
                  std::vector<std::u16string>{u"The file could not be deleted.\n" + U(refused) +
                                              u"\n" + ms::FromUtf8(std::strerror(error))});
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(Names(folder), before) << "nothing deleted";
        EXPECT_EQ(List().CurrentList().Count(), 2);
    }
}

// A picture whose whole path is longer than the list keeps is not listed, and neither is the
// file that its cut path names: Delete All leaves both where they are, and a new snapshot of
// such a path is not listed either.
TEST_F(FileListTest, APathTooLongToKeepIsNotListedAndNoCommandTakesItsNamesake) {
    const std::string longName = std::string(240, 'L') + ".png";
    const std::u16string whole = U(Pictures() / longName);
    ASSERT_GT(whole.size(), 259u);
    ASSERT_LT(U(Pictures()).size(), 258u);
    const fs::path namesake = ms::ToUtf8(whole.substr(0, 259));
    // Written under a short name: the writer's temporary name beside it would be too long.
    Picture("short.png");
    fs::rename(Pictures() / "short.png", Pictures() / longName);
    Picture("b.png");
    WriteBytes(namesake, "never listed");
    Open();
    ASSERT_EQ(List().CurrentList().Count(), 1);
    ASSERT_TRUE(Select(0));
    ms::test::PressInDialog(IDD_CONFIRM, IDOK);
    SendMessage(dlg_->m_hWnd, WM_COMMAND, ID_FILE_DELETE_ALL, 0);
    ms::test::Pump();
    EXPECT_FALSE(fs::exists(Pictures() / "b.png"));
    EXPECT_TRUE(fs::exists(Pictures() / longName));
    std::ifstream kept(namesake, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "never listed");

    List().AddSnapshot(whole.c_str());
    EXPECT_EQ(List().CurrentList().Count(), 0);
}

} // namespace
