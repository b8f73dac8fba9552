// Wavenor's main window, driven headless: the first start in an empty home (folders, the eight
// registry defaults, the language from LANG), the layout of 835 x 610, the buttons that work
// before Preview and the hot keys, the menus, texts and tooltips with and without a language
// file, the language commands, maximise and restore, the magnification and calibration
// edits, and the application object running the window to its end.
#include "wifi/CameraLink.h"
#include "wifi/WifiButtons.h"
#include "wifi/WifiGlobals.h"
#include "wifi/WifiLanguage.h"
#include "wifi/WifiMicroscopeApp.h"
#include "wifi/WifiMicroscopeDlg.h"
#include "wifi/WifiSettings.h"
#include "wifi_measure/MeasureItem.h"
#include "wifi_measure/StillMeasureView.h"

#include "kit/LangText.h"
#include "measure/MeasureSettings.h"
#include "measure/Units.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/Registry.h"
#include "platform/win/core/WString.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include "tests/support/GreyedPicture.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pump.h"
#include "tests/support/ShownBoxes.h"
#include "tests/support/ShownTip.h"
#include "tests/support/SolidPicture.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QFocusEvent>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Pump() {
    ms::test::Pump(6);
}

std::u16string Text(HWND hwnd) {
    WCHAR buf[256] = {};
    GetWindowText(hwnd, buf, 256);
    return buf;
}

std::u16string MenuText(HMENU menu, UINT item, UINT flags = MF_BYPOSITION) {
    WCHAR buf[128] = {};
    GetMenuString(menu, item, buf, 128, flags);
    return buf;
}

RECT ClientRectOf(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dialog, &tl);
    ScreenToClient(dialog, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

SIZE BitmapSize(UINT id) {
    HBITMAP bmp = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
    BITMAP bm{};
    GetObjectW(bmp, sizeof bm, &bm);
    DeleteObject(bmp);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

DWORD ReadDword(LPCWSTR name, DWORD missing = 0xDEADBEEF) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kWifiSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return missing;
    DWORD value = missing, type = 0, size = sizeof value;
    RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof lb, &lb);
    return lb.lbColor;
}

bool HasTool(HWND tip, HWND button, int id) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = button;
    ti.uId = static_cast<UINT_PTR>(id);
    return SendMessage(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

// The main window with a record of the commands that reach it.
class CRecordingDlg : public CWifiMicroscopeDlg {
public:
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        commands.push_back(LOWORD(wp));
        return CWifiMicroscopeDlg::OnCommand(wp, lp);
    }
    std::vector<UINT> commands;
};

class WifiMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        home_ = mstest::Home();
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
        RegDeleteKey(HKEY_CURRENT_USER, kWifiSettingsKey);
        RegDeleteKey(HKEY_CURRENT_USER, kWifiRootKey);
        ResetWifiSettings();
        g_langFilePath[0] = 0;
        g_listShowsPictures = 1;
        ResetWifiGlobals();
        g_stillCalibrating = 0;
        g_stillViewMode = 1;
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_US.UTF-8", 1);
        // The hot keys send camera requests: to the loopback, where nothing listens.
        PointCameraLinkForTests(CameraLink{"127.0.0.1", 1, 1});
    }
    void TearDown() override {
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_.reset();
        Pump();
        ms::test::ResetSeams();
        unsetenv("LANG");
    }
    void WriteLanguageFile(const char* name, const std::string& entries) {
        std::ofstream(program_ / name) << "\xEF\xBB\xBF[Rontage]\n" << entries;
    }
    HWND Open() {
        dlg_ = std::make_unique<CRecordingDlg>();
        EXPECT_TRUE(dlg_->Create(IDD_WAVENOR_MAIN));
        Pump();
        return dlg_->m_hWnd;
    }
    HWND Item(int id) const { return GetDlgItem(dlg_->m_hWnd, id); }
    // A frozen 640 x 480 picture's view, in the main window as a freeze puts it.
    bool ShowFrozenPicture(CStillMeasureView& view) {
        const fs::path picture = program_ / "frozen.png";
        mstest::WriteSolidPicture(picture, 640, 480, RGB(0, 160, 0), DIBIMAGE_TYPE_PNG);
        view.m_imagePath = ms::FromUtf8(picture.string()).c_str();
        view.m_pageWidth = 640;
        view.m_pageHeight = 480;
        view.m_viewMode = STILL_VIEW_FITTED;
        if (!view.Create(IDD_STILL_VIEW, dlg_.get()))
            return false;
        view.MoveWindow(0, 0, 640, 480);
        view.ShowWindow(SW_SHOW);
        return true;
    }
    std::u16string ToolText(int id) const {
        for (int i = 0; i < CWifiMicroscopeDlg::kButtonTipCount; ++i) {
            const CWifiMicroscopeDlg::ButtonTip& entry = dlg_->ButtonTips()[i];
            if (entry.id == id)
                return HasTool(dlg_->ToolTipWindow(), entry.hwnd, id) ? entry.tip : u"<none>";
        }
        return u"<no record>";
    }
    void PressKey(WPARAM vk) {
        PostMessage(dlg_->m_hWnd, WM_KEYDOWN, vk, 0);
        Pump();
    }
    int FilesIn(const fs::path& dir) const {
        int n = 0;
        for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }

    fs::path home_, program_;
    std::unique_ptr<CRecordingDlg> dlg_;
};

TEST_F(WifiMainWindowTest, FirstStartInAnEmptyHomeChoosesTheSystemLanguage) {
    setenv("LANG", "de_DE.UTF-8", 1);
    fs::copy_file(fs::path(MS_LANG_DIR) / "German1252.ini", program_ / "German1252.ini");
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(Text(hwnd), u"Wavenor");
    EXPECT_TRUE(fs::is_directory(program_ / "Favorite" / "Picture"));
    EXPECT_TRUE(fs::is_directory(program_ / "Favorite" / "Video"));
    EXPECT_EQ(std::u16string(g_paths.calibIniPath),
              ms::FromUtf8((program_ / "CalibrationIni.ini").string()));
    // The eight defaults, read back.
    EXPECT_EQ(ReadDword(u"m_decimalnum"), 3u);
    EXPECT_EQ(ReadDword(u"m_line_type"), 0u);
    EXPECT_EQ(ReadDword(u"m_line_color"), 255u);
    EXPECT_EQ(ReadDword(u"m_line_width"), 2u);
    EXPECT_EQ(ReadDword(u"m_language_id"), 0u);
    EXPECT_EQ(ReadDword(u"m_sublanguage_id"), 0u);
    EXPECT_EQ(ReadDword(u"m_textfont_color"), 255u);
    EXPECT_EQ(std::u16string(g_unitName), u"mm");
    // German from the system; the choice is not stored, so later starts still follow it.
    EXPECT_EQ(ms::ToUtf8(g_langFilePath), (program_ / "German1252.ini").string());
    EXPECT_EQ(MenuText(dlg_->MenuBar(), 0), u"Datei");
    EXPECT_EQ(ToolText(IDC_PREVIEW), u"Vorschau");
    EXPECT_EQ(Text(Item(IDC_MAGNIFICATION)), u"60.0");
    EXPECT_EQ(SendMessage(Item(IDC_MAGNIFICATION), EM_GETLIMITTEXT, 0, 0), 5);
}

TEST_F(WifiMainWindowTest, WithoutALanguageFileEveryTextIsTheBuiltInEnglish) {
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    HMENU bar = dlg_->MenuBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetMenu(hwnd), bar);
    EXPECT_EQ(MenuText(bar, 0), u"File");
    EXPECT_EQ(MenuText(bar, 1), u"Setting");
    EXPECT_EQ(MenuText(bar, 2), u"Capture");
    EXPECT_EQ(MenuText(bar, 3), u"Help");
    HMENU capture = GetSubMenu(bar, 2);
    EXPECT_EQ(MenuText(capture, 0), u"Take Picture...      F2");
    EXPECT_EQ(GetMenuItemID(capture, 0), static_cast<UINT>(IDC_CAMERA));
    EXPECT_EQ(MenuText(capture, 1), u"Take Video/Stop...   F3/F4");
    HMENU setting = GetSubMenu(bar, 1);
    EXPECT_EQ(MenuText(setting, 0), u"640*480    F11");
    EXPECT_EQ(MenuText(setting, 4), u"Settings");
    EXPECT_EQ(MenuText(setting, 7), u"Change language");
    EXPECT_EQ(MenuText(GetSubMenu(setting, 7), ID_LANG_PORTUGUESE, MF_BYCOMMAND),
              u"Portuguese(Portuguese)");
    EXPECT_EQ(MenuText(GetSubMenu(bar, 0), 3), u"Delete...");
    EXPECT_EQ(MenuText(GetSubMenu(bar, 3), 0), u"Help");
    EXPECT_EQ(MenuText(dlg_->ListMenu(), 1), u"Save as");
    EXPECT_EQ(MenuText(dlg_->ListMenu(), 6), u"Favorite");
    EXPECT_EQ(BrushColor(dlg_->MenuBrush()), 0xDCDCDCu);

    ASSERT_TRUE(dlg_->ToolTipWindow());
    EXPECT_EQ(SendMessage(dlg_->ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 25);
    for (const WifiTipRow& row : kWifiTips) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(ToolText(row.id), row.defaultText);
    }
    EXPECT_EQ(Text(Item(IDC_VIDEO)), u"Connect WiFi Microscope and then click [Preview]");
    EXPECT_EQ(Text(Item(IDC_TIPS)),
              u"Tips: Click [Preview] again when slow live video or black screen.");
    // No video size until the stream has told it.
    EXPECT_EQ(Text(Item(IDC_VIDEO_SIZE)), u"");
    g_captureWidth = 640;
    dlg_->UpdateStatusTexts();
    EXPECT_EQ(Text(Item(IDC_VIDEO_SIZE)), u"");
    g_captureHeight = 480;
    dlg_->UpdateStatusTexts();
    EXPECT_EQ(Text(Item(IDC_VIDEO_SIZE)), u"640X480");
}

// The shipped files serve both programs; under the keys they share Wavenor shows its own
// texts, not Tessary's.
TEST_F(WifiMainWindowTest, WithTheShippedFilesWavenorShowsItsOwnTexts) {
    for (const char* name : {"English1252.ini", "German1252.ini"})
        fs::copy_file(fs::path(MS_LANG_DIR) / name, program_ / name);
    ASSERT_TRUE(Open());
    EXPECT_EQ(ms::ToUtf8(g_langFilePath), (program_ / "English1252.ini").string());
    EXPECT_EQ(Text(Item(IDC_VIDEO)), u"Connect WiFi Microscope and then click [Preview]");
    std::u16string version;
    ms::test::AnswerDialog(IDD_ABOUTBOX, [&](HWND h) {
        version = Text(GetDlgItem(h, IDC_ABOUT_VERSION));
        SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    SendMessage(dlg_->m_hWnd, WM_COMMAND, ID_HELP_ABOUT, 0);
    EXPECT_EQ(version, u"Version 3.00.0000.01");
    EXPECT_EQ(LangString(u"Second", u""), u"Seconds");
    EXPECT_EQ(LangString(u"VideoPlayer", u""), u"Video Player");
    EXPECT_EQ(LangString(u"PhotoMeasure", u""), u"Photo Measure");
    EXPECT_EQ(LangString(u"EnterActualDistance", u""), u"Please enter actual distance (mm)");
    // A text Wavenor shares with Tessary still comes from the shared section.
    EXPECT_EQ(LangString(u"TipPreview", u""), u"Preview");
    // In another language too.
    SendMessage(dlg_->m_hWnd, WM_COMMAND, ID_LANG_GERMAN, 0);
    EXPECT_EQ(LangString(u"ConnectMsg", u""),
              u"WiFi-Mikroskop verbinden und dann auf [Vorschau] klicken");
    EXPECT_EQ(LangString(u"EnterActualDistance", u""),
              u"Bitte geben Sie den tatsächlichen Abstand ein (mm)");
}

// The Japanese tips text wraps beside the fitted video: its static takes the room below the
// video, so that both lines show.
TEST_F(WifiMainWindowTest, TheTipsLineShowsWholeWhenItWraps) {
    setenv("LANG", "ja_JP.UTF-8", 1);
    fs::copy_file(fs::path(MS_LANG_DIR) / "Japanese932.ini", program_ / "Japanese932.ini");
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT tips = ClientRectOf(hwnd, Item(IDC_TIPS));
    const RECT video = ClientRectOf(hwnd, Item(IDC_VIDEO));
    HWND control = Item(IDC_TIPS);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, tips.right - tips.left, 0};
    const std::u16string text = Text(control);
    DrawText(dc, text.c_str(), -1, &needed, DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_GT(needed.bottom, 25) << "the text is expected to wrap";
    EXPECT_GE(tips.bottom - tips.top, needed.bottom);
    EXPECT_LE(tips.bottom, client.bottom);
    // The whole room below the video: the label's lines may be taller than the font says.
    EXPECT_GE(tips.top, video.bottom);
    EXPECT_LE(tips.top, video.bottom + 1);
}

TEST_F(WifiMainWindowTest, LayoutOfTheWindowAndItsControls) {
    HWND hwnd = Open();
    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(window.right - window.left, 835);
    EXPECT_EQ(window.bottom - window.top, 610);
    // Centred (the frame's border may shift it by a pixel or two).
    EXPECT_NEAR(window.left, (GetSystemMetrics(SM_CXSCREEN) - 835) / 2, 2);
    EXPECT_NEAR(window.top, (GetSystemMetrics(SM_CYSCREEN) - 610) / 2, 2);
    const int w = client.right, h = client.bottom;
    for (const WifiButtonRow& row : kWifiButtons) {
        SCOPED_TRACE(row.id);
        const RECT r = ClientRectOf(hwnd, Item(row.id));
        const SIZE size = BitmapSize(row.normalBitmap);
        EXPECT_EQ(r.left, row.x);
        EXPECT_EQ(r.top, row.y);
        EXPECT_EQ(r.right - r.left, size.cx);
        EXPECT_EQ(r.bottom - r.top, size.cy);
        EXPECT_TRUE(IsWindowVisible(Item(row.id)));
    }
    struct Place {
        int id, x, y, cx, cy;
    };
    const Place places[] = {
        {IDC_SEPARATOR, 0, 33, w, 2},
        {IDC_CALIB_VALUE, 703, 6, 34, 25},
        {IDC_MAGNIFICATION, 739, 6, 34, 25},
        {IDC_VIDEO, 180, 40, 640, 480},
        {IDC_FILE_LIST, 5, 75, 170, h * 83 / 100},
        {IDC_VIDEO_SIZE, 183, h - 27, 120, 25},
        {IDC_TIPS, 320, h - 27, w - 430, 25},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.id);
        const RECT r = ClientRectOf(hwnd, Item(p.id));
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        EXPECT_EQ(r.right - r.left, p.cx);
        EXPECT_EQ(r.bottom - r.top, p.cy);
    }
    EXPECT_FALSE(IsWindowVisible(Item(IDC_STILL_PLACEHOLDER)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_RECORD_COUNTER)));
    EXPECT_EQ(g_listSlotCount % 2, 0);
    EXPECT_EQ(g_listSlotCount, (g_listClientRect.bottom / 30) & ~1);
    EXPECT_EQ(g_listSlotRects.size(), static_cast<size_t>(g_listSlotCount));
    EXPECT_TRUE(dlg_->ToggleButton(IDC_PICTURE_TAB)->IsPressed());
    EXPECT_EQ(g_mainWnd, hwnd);
}

TEST_F(WifiMainWindowTest, BeforePreviewOnlyPreviewSaveAndTheTabsWork) {
    HWND hwnd = Open();
    for (const WifiButtonRow& row : kWifiButtons) {
        SCOPED_TRACE(row.id);
        const bool works = row.id == IDC_PREVIEW || row.id == IDC_SAVE ||
                           row.id == IDC_PICTURE_TAB || row.id == IDC_VIDEO_TAB;
        EXPECT_EQ(IsWindowEnabled(Item(row.id)) != 0, works);
    }
    // The hot keys act only where their buttons and menu items do: without a stream the Camera
    // and AVI buttons are disabled, so F2, F3 and F4 give nothing, while F11 and F12 give their
    // menu items' commands, and nothing once those items are greyed. Esc and Enter never close
    // the window.
    const auto givenByKeys = [&](std::initializer_list<WPARAM> keys) {
        dlg_->commands.clear();
        for (WPARAM key : keys)
            PressKey(key);
        return dlg_->commands;
    };
    EXPECT_EQ(givenByKeys({VK_F2, VK_F3, VK_F4, VK_F11, VK_F12, VK_ESCAPE, VK_RETURN}),
              (std::vector<UINT>{ID_RESOLUTION_640, ID_RESOLUTION_1280}));
    // Held with Alt, a key is none of them.
    dlg_->commands.clear();
    PostMessage(hwnd, WM_SYSKEYDOWN, VK_F11, 1L << 29);
    Pump();
    EXPECT_TRUE(dlg_->commands.empty());
    HMENU bar = GetMenu(hwnd);
    EnableMenuItem(bar, ID_RESOLUTION_640, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(givenByKeys({VK_F11, VK_F12}), std::vector<UINT>{ID_RESOLUTION_1280});
    EnableMenuItem(bar, ID_RESOLUTION_640, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(FilesIn(program_ / "Favorite" / "Picture"), 0);
    EXPECT_EQ(FilesIn(program_ / "Favorite" / "Video"), 0);

    // The dead buttons show their pictures greyed: a bitmap button (Snapshot) and a toggle
    // (AVI).
    for (int id : {IDC_CAMERA, IDC_AVI}) {
        SCOPED_TRACE(id);
        const auto row = std::find_if(std::begin(kWifiButtons), std::end(kWifiButtons),
                                      [id](const WifiButtonRow& r) { return r.id == id; });
        EXPECT_TRUE(ms::test::ShowsGreyed(Item(id), ms::test::ResourcePicture(row->normalBitmap)));
    }

    // A stream enables the capture set; freezing a frame swaps the sets.
    dlg_->EnableCaptureButtons();
    for (int id : {IDC_PREVIEW, IDC_CAMERA, IDC_AVI, IDC_CLOCK, IDC_SETTING, IDC_EMAIL})
        EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
    EXPECT_EQ(givenByKeys({VK_F2, VK_F3, VK_F4}),
              (std::vector<UINT>{IDC_CAMERA, IDC_AVI, IDC_AVI}));
    // The menu items of the capture buttons' commands are greyed with the buttons, also in the
    // menu bar a change of language builds anew.
    const auto greyed = [&] {
        std::vector<bool> out;
        for (UINT id : {IDC_CAMERA, IDC_AVI, IDC_CLOCK, IDC_SETTING})
            out.push_back(GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) & MF_GRAYED);
        return out;
    };
    EXPECT_EQ(greyed(), std::vector<bool>(4, false));
    dlg_->DisableCaptureButtons();
    EXPECT_TRUE(givenByKeys({VK_F2, VK_F3, VK_F4}).empty());
    EXPECT_EQ(greyed(), std::vector<bool>(4, true));
    SendMessage(hwnd, WM_COMMAND, ID_LANG_ENGLISH, 0);
    EXPECT_EQ(greyed(), std::vector<bool>(4, true));
    dlg_->EnableToolButtons();
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PREVIEW)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_SAVE)));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_CAMERA)));
    for (int id : {IDC_MIRROR, IDC_BLUE, IDC_TOOL_LINE, IDC_TOOL_FOUR_POINT_ANGLE, IDC_CALIBRATION,
                   IDC_OTHER})
        EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;

    // The resets release mirror to binary and the tools, never the colours.
    for (int id : {IDC_MIRROR, IDC_BINARY, IDC_RED, IDC_TOOL_ARC})
        dlg_->ToggleButton(id)->SetPressed();
    dlg_->ResetEffectButtons();
    EXPECT_FALSE(dlg_->ToggleButton(IDC_MIRROR)->IsPressed());
    EXPECT_FALSE(dlg_->ToggleButton(IDC_BINARY)->IsPressed());
    EXPECT_TRUE(dlg_->ToggleButton(IDC_RED)->IsPressed());
    EXPECT_TRUE(dlg_->ToggleButton(IDC_TOOL_ARC)->IsPressed());
    dlg_->ResetToolButtons();
    EXPECT_FALSE(dlg_->ToggleButton(IDC_TOOL_ARC)->IsPressed());
}

TEST_F(WifiMainWindowTest, AButtonsTipShowsWhileTheMouseRestsOnIt) {
    // On the screen, where the tooltip finds the button under the cursor (the headless screen
    // is smaller than the window).
    SetWindowPos(Open(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    QWidget* button = ms::WidgetOf(Item(IDC_PREVIEW));
    QWidget* video = ms::WidgetOf(Item(IDC_VIDEO));
    ASSERT_TRUE(button && video);
    ms::test::SendMouse(button, QEvent::MouseMove, QPoint(6, 6), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(ms::test::PumpUntil([] { return ms::test::ShownTip() != nullptr; }));
    EXPECT_EQ(ms::test::ShownTip()->text().toStdU16String(), ToolText(IDC_PREVIEW));
    // A desktop's leave and focus events elsewhere leave the tip alone; so do the cursor
    // checks while the mouse rests (a third of the auto-pop time, on the test's own timer).
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(video, &leave);
    QFocusEvent out(QEvent::FocusOut), in(QEvent::FocusIn);
    QApplication::sendEvent(video, &out);
    QApplication::sendEvent(video, &in);
    ms::test::RunIdleLoop(330);
    ASSERT_TRUE(ms::test::ShownTip());
    EXPECT_TRUE(ms::test::PumpUntil([] { return ms::test::ShownTip() == nullptr; }));
}

TEST_F(WifiMainWindowTest, TheListTabsSwitchWhatTheListShows) {
    Open();
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(Item(IDC_VIDEO_TAB)));
    EXPECT_EQ(g_listShowsPictures, 0);
    EXPECT_TRUE(dlg_->ToggleButton(IDC_VIDEO_TAB)->IsPressed());
    EXPECT_FALSE(dlg_->ToggleButton(IDC_PICTURE_TAB)->IsPressed());
    EXPECT_EQ(SendMessage(dlg_->ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 25);
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PICTURE_TAB, BN_CLICKED),
                reinterpret_cast<LPARAM>(Item(IDC_PICTURE_TAB)));
    EXPECT_EQ(g_listShowsPictures, 1);
    EXPECT_TRUE(dlg_->ToggleButton(IDC_PICTURE_TAB)->IsPressed());
}

TEST_F(WifiMainWindowTest, ALanguageCommandReloadsTheTextsAndStoresAllSettings) {
    WriteLanguageFile("English1252.ini", "Delete=Delete (start)\nPointtoLine=Point (start)\n");
    WriteLanguageFile("Portuguese1252.ini",
                      "File=Arquivo\nDelete=Excluir...\n"
                      "PointtoLine=Ponto (start)\nDotLine=Ponto a linha\nTipSetting=Configurar\n");
    Open();
    EXPECT_EQ(MenuText(GetSubMenu(dlg_->MenuBar(), 0), 3), u"Delete (start)");
    EXPECT_EQ(ToolText(IDC_TOOL_POINT_LINE), u"Point (start)");

    ms::CopyBounded(g_unitName, 12, u"cm");
    g_lineType = 2;
    SendMessage(dlg_->m_hWnd, WM_COMMAND, ID_LANG_PORTUGUESE, 0);
    Pump();
    EXPECT_EQ(ms::ToUtf8(g_langFilePath), (program_ / "Portuguese1252.ini").string());
    EXPECT_EQ(g_languageId, 22);
    EXPECT_EQ(g_subLanguageId, 0);
    EXPECT_EQ(ReadDword(u"m_language_id"), 22u);
    EXPECT_EQ(ReadDword(u"m_sublanguage_id"), 0u);
    EXPECT_EQ(ReadDword(u"m_line_type"), 2u); // every setting is written, not only the language
    // The rebuilt bar, its lighter background and the keys of a language change.
    HMENU bar = dlg_->MenuBar();
    EXPECT_EQ(GetMenu(dlg_->m_hWnd), bar);
    EXPECT_EQ(MenuText(bar, 0), u"Arquivo");
    EXPECT_EQ(MenuText(GetSubMenu(bar, 0), 3), u"Excluir...");
    EXPECT_EQ(BrushColor(dlg_->MenuBrush()), 0xE0E0E0u);
    EXPECT_EQ(ToolText(IDC_TOOL_POINT_LINE), u"Ponto a linha");
    EXPECT_EQ(ToolText(IDC_SETTING), u"Configurar");
    EXPECT_EQ(SendMessage(dlg_->ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 25);

    // A restart takes the stored language.
    dlg_->DestroyWindow();
    dlg_.reset();
    ResetWifiSettings();
    Open();
    EXPECT_EQ(MenuText(dlg_->MenuBar(), 0), u"Arquivo");
    EXPECT_EQ(std::u16string(g_unitName), u"cm");
}

TEST_F(WifiMainWindowTest, MaximiseAndRestoreLayTheWindowOutAgain) {
    HWND hwnd = Open();
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Pump();
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    ASSERT_GT(w, 0);
    EXPECT_EQ(g_stillViewMode, 2);
    // The list's share of the height, but never past the bottom of the window (on a screen of
    // 600 lines the share would reach below it).
    RECT list = ClientRectOf(hwnd, Item(IDC_FILE_LIST));
    EXPECT_EQ(list.bottom - list.top, std::min(static_cast<int>(0.885 * h), h - 77));
    EXPECT_LE(list.bottom, h);
    RECT video = ClientRectOf(hwnd, Item(IDC_VIDEO));
    EXPECT_EQ(video.right - video.left, w - 188);
    EXPECT_EQ(video.bottom - video.top, h - 75);
    EXPECT_EQ(g_listSlotCount % 2, 0);
    EXPECT_EQ(g_listSlotRects.size(), static_cast<size_t>(g_listSlotCount));

    SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    GetClientRect(hwnd, &client);
    EXPECT_EQ(g_stillViewMode, 1);
    list = ClientRectOf(hwnd, Item(IDC_FILE_LIST));
    EXPECT_EQ(list.bottom - list.top, static_cast<int>(0.855 * client.bottom));
    const RECT tips = ClientRectOf(hwnd, Item(IDC_TIPS));
    EXPECT_EQ(tips.top, client.bottom - 27);
}

TEST_F(WifiMainWindowTest, MagnificationLooksUpItsCalibrationAndStoresNewOnes) {
    std::ofstream(program_ / "CalibrationIni.ini") << "[60.0]\r\n60.0=55.5\r\n";
    HWND hwnd = Open();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"55.5");
    EXPECT_TRUE(dlg_->ReadZoomScale());
    EXPECT_DOUBLE_EQ(g_zoomScale, 55.5);
    // While calibrating the magnification itself counts.
    g_stillCalibrating = 1;
    EXPECT_TRUE(dlg_->ReadZoomScale());
    EXPECT_DOUBLE_EQ(g_zoomScale, 60.0);
    g_stillCalibrating = 0;

    // The text is not converted: "60" is no section of its own.
    SetWindowText(Item(IDC_MAGNIFICATION), u"60");
    Pump();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"");
    EXPECT_TRUE(dlg_->ReadZoomScale());
    EXPECT_DOUBLE_EQ(g_zoomScale, 60.0);
    // A text that is no number finds nothing (and could never name a section of its own).
    SetWindowText(Item(IDC_MAGNIFICATION), u"60.0");
    Pump();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"55.5");
    SetWindowText(Item(IDC_MAGNIFICATION), u"6]0=");
    Pump();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"");
    // An emptied magnification keeps the calibration shown; nothing usable is refused.
    SetWindowText(Item(IDC_MAGNIFICATION), u"");
    Pump();
    EXPECT_FALSE(dlg_->ReadZoomScale());
    SetWindowText(Item(IDC_MAGNIFICATION), u"0");
    EXPECT_FALSE(dlg_->ReadZoomScale());
    SetWindowText(Item(IDC_MAGNIFICATION), u"-5");
    EXPECT_FALSE(dlg_->ReadZoomScale());
    EXPECT_DOUBLE_EQ(g_zoomScale, 60.0);

    // A finished calibration is shown and stored under its magnification.
    fs::remove(program_ / "CalibrationIni.ini");
    SetWindowText(Item(IDC_MAGNIFICATION), u"80");
    g_calibrationZoom = 80.0;
    g_calibratedZoom = 77.5;
    PostMessage(hwnd, WM_APP_STORE_CALIBRATION, 0, 0);
    Pump();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"77.5");
    std::ifstream in(program_ / "CalibrationIni.ini");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "[80.0]\r\n80.0=77.5\r\n");
    EXPECT_DOUBLE_EQ(g_zoomScale, 77.5);

    // Shown to one decimal, stored and used in full, also when looked up again.
    g_calibrationZoom = 80.0;
    g_calibratedZoom = 3.1496062992125984;
    PostMessage(hwnd, WM_APP_STORE_CALIBRATION, 0, 0);
    Pump();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"3.1");
    EXPECT_DOUBLE_EQ(g_zoomScale, 3.1496062992125984);
    SetWindowText(Item(IDC_MAGNIFICATION), u"60");
    SetWindowText(Item(IDC_MAGNIFICATION), u"80.0");
    Pump();
    EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), u"3.1");
    ASSERT_TRUE(dlg_->ReadZoomScale());
    EXPECT_DOUBLE_EQ(g_zoomScale, 3.1496062992125984);

    // A file that cannot take it (its name is a folder here): the operator is told where.
    fs::remove(program_ / "CalibrationIni.ini");
    fs::create_directories(program_ / "CalibrationIni.ini");
    const size_t before = ms::test::ShownLog().size();
    g_calibrationZoom = 80.0;
    PostMessage(hwnd, WM_APP_STORE_CALIBRATION, 0, 0);
    Pump();
    const std::vector<std::u16string> boxes = ms::test::BoxTextsSince(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"could not be saved"), std::u16string::npos);
    EXPECT_NE(boxes[0].find(ms::FromUtf8((program_ / "CalibrationIni.ini").string())),
              std::u16string::npos);
    fs::remove(program_ / "CalibrationIni.ini");
}

// The section names of a calibration file, in order; none when there is no file.
std::vector<std::string> Sections(const fs::path& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '[')
            names.push_back(line.substr(1, line.find(']') - 1));
    return names;
}

// The magnification is digits with at most one point, as much as the field holds; any other
// text is refused with the tool's message, so that it neither measures nor names a
// calibration. For each typed text: what the field keeps, what a line of 300 pixels reads on
// the frozen picture, and the section its calibration is stored under.
TEST_F(WifiMainWindowTest, OnlyADecimalMagnificationMeasuresAndNamesACalibration) {
    HWND hwnd = Open();
    ms::CopyBounded(g_unitName, 12, u"mm");
    g_decimalPlaces = 3;
    CStillMeasureView view;
    ASSERT_TRUE(ShowFrozenPicture(view));
    const auto click = [&](int id) {
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(Item(id)));
    };
    const auto line = [&](int y) {
        for (int x : {100, 400, 420}) {
            view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
            view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
    };
    const auto refusals = [](size_t from) {
        int n = 0;
        for (size_t i = from; i < ms::test::ShownLog().size(); ++i)
            n += ms::test::ShownLog()[i].text == u"Please enter magnification!";
        return n;
    };
    const struct {
        const char16_t* typed;
        const char16_t* kept;
        const char16_t* line; // null: refused
        const char* section;
    } cases[] = {
        {u"200", u"200", u"L:0.957mm", "200.0"},
        {u"200.5", u"200.5", u"L:0.955mm", "200.5"},
        {u"60.", u"60.", u"L:3.191mm", "60.0"},
        {u"123456", u"12345", u"L:0.016mm", "12345.0"},
        {u"1e308", u"1e308", nullptr, nullptr},
        {u"1,5", u"1,5", nullptr, nullptr},
        {u"1.2.3", u"1.2.3", nullptr, nullptr},
        {u"abc", u"abc", nullptr, nullptr},
        {u"", u"", nullptr, nullptr},
        {u"0", u"0", nullptr, nullptr},
        {u"0.0", u"0.0", nullptr, nullptr},
    };
    const fs::path ini = program_ / "CalibrationIni.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(ms::ToUtf8(c.typed));
        fs::remove(ini);
        DeleteAllStillItems();
        SetWindowText(Item(IDC_CALIB_VALUE), u"");
        SetWindowText(Item(IDC_MAGNIFICATION), c.typed);
        Pump();
        EXPECT_EQ(Text(Item(IDC_MAGNIFICATION)), c.kept);

        g_stillTool = STILL_NONE;
        size_t before = ms::test::ShownLog().size();
        click(IDC_TOOL_LINE);
        EXPECT_EQ(refusals(before), c.line ? 0 : 1);
        line(100);
        {
            MeasureStore::Lock lock(StillItemStore());
            ASSERT_EQ(lock.Shapes().GetSize(), c.line ? 1 : 0);
            if (c.line)
                EXPECT_EQ(std::u16string(lock.Shapes()[0]->m_labels[0].GetString()), c.line);
        }

        before = ms::test::ShownLog().size();
        click(IDC_CALIBRATION);
        EXPECT_EQ(refusals(before), c.section ? 0 : 1);
        if (c.section) {
            bool asked = false;
            ms::test::AnswerDialog(IDD_WIFI_CALIBRATION, [&](HWND dialog) {
                asked = true;
                SetDlgItemText(dialog, IDC_WC_DISTANCE, u"25.4");
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            });
            line(200);
            Pump();
            EXPECT_TRUE(asked);
        }
        EXPECT_EQ(Sections(ini),
                  c.section ? std::vector<std::string>{c.section} : std::vector<std::string>{});
        g_stillCalibrating = 0;
    }
    view.DestroyWindow();
    DeleteAllStillItems();
}

// A calibration entry is read as the file writes it, digits with at most one point (or a
// comma for it); any other entry counts as none, as a missing one does: the calibration field
// stays empty and the typed magnification measures.
TEST_F(WifiMainWindowTest, AStoredCalibrationThatIsNoPlainDecimalCountsAsNone) {
    const struct {
        const char* entry;
        const char16_t* shown;
        double zoom;
    } cases[] = {
        {"55.5", u"55.5", 55.5},  {"187,5", u"187.5", 187.5},
        {"1e308", u"", 60.0},     {"7.5e1", u"", 60.0},
        {" 55.5", u"", 60.0},     {"55.5mm", u"", 60.0},
        {"abc", u"", 60.0},       {"0.0", u"", 60.0},
        {"5000000.0", u"", 60.0}, {"3152000.0", u"3152000.0", 3152000.0},
    };
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        std::ofstream(program_ / "CalibrationIni.ini") << "[60.0]\r\n60.0=" << c.entry << "\r\n";
        SetWindowText(Item(IDC_MAGNIFICATION), u"60");
        SetWindowText(Item(IDC_MAGNIFICATION), u"60.0");
        Pump();
        EXPECT_EQ(Text(Item(IDC_CALIB_VALUE)), c.shown);
        ASSERT_TRUE(dlg_->ReadZoomScale());
        EXPECT_DOUBLE_EQ(g_zoomScale, c.zoom);
    }
}

TEST_F(WifiMainWindowTest, TheSettingMenuRunsTheMeasurementSetting) {
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    bool shown = false;
    ms::test::AnswerDialog(IDD_WIFI_PEN_SETTING, [&](HWND setting) {
        shown = true;
        EXPECT_EQ(IsDlgButtonChecked(setting, IDC_WP_UNIT_MM), BST_CHECKED);
        SendMessage(GetDlgItem(setting, IDC_WP_UNIT_MIL), BM_CLICK, 0, 0);
        SendMessage(GetDlgItem(setting, IDOK), BM_CLICK, 0, 0);
    });
    SendMessage(hwnd, WM_COMMAND, ID_MEASURE_SETTING, 0);
    Pump();
    EXPECT_TRUE(shown);
    EXPECT_EQ(std::u16string(g_unitName), u"mil");
    g_unitName[0] = 0;
    LoadWifiSettings();
    EXPECT_EQ(std::u16string(g_unitName), u"mil");
}

// A unit no label knows in the settings ("zzzz") starts as "mm": a line on the frozen picture
// reads in mm, the Setting dialog ticks mm, and its Apply writes back "mm".
TEST_F(WifiMainWindowTest, AnUnknownStoredUnitMeasuresAndIsTickedAndSavedAsMm) {
    CreateDefaultWifiSettings();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kWifiSettingsKey, 0, KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    const WCHAR unit[] = u"zzzz";
    RegSetValueEx(key, u"units", 0, REG_SZ, reinterpret_cast<const BYTE*>(unit), sizeof unit);
    RegCloseKey(key);
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(std::u16string(g_unitName), u"mm");

    CStillMeasureView view;
    ASSERT_TRUE(ShowFrozenPicture(view));
    SetWindowText(Item(IDC_MAGNIFICATION), u"60");
    Pump();
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_TOOL_LINE, BN_CLICKED),
                reinterpret_cast<LPARAM>(Item(IDC_TOOL_LINE)));
    for (int x : {100, 400, 420}) {
        view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 100));
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 100));
        view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 100));
    }
    {
        MeasureStore::Lock lock(StillItemStore());
        ASSERT_EQ(lock.Shapes().GetSize(), 1);
        EXPECT_EQ(std::u16string(lock.Shapes()[0]->m_labels[0].GetString()), u"L:3.191mm");
    }
    view.DestroyWindow();
    DeleteAllStillItems();

    std::vector<int> ticked;
    ms::test::AnswerDialog(IDD_WIFI_PEN_SETTING, [&](HWND setting) {
        for (int id : {IDC_WP_UNIT_MM, IDC_WP_UNIT_CM, IDC_WP_UNIT_MIL, IDC_WP_UNIT_INCH})
            if (IsDlgButtonChecked(setting, id) == BST_CHECKED)
                ticked.push_back(id);
        SendMessage(GetDlgItem(setting, IDOK), BM_CLICK, 0, 0);
    });
    SendMessage(hwnd, WM_COMMAND, ID_MEASURE_SETTING, 0);
    Pump();
    EXPECT_EQ(ticked, std::vector<int>{IDC_WP_UNIT_MM});
    WCHAR stored[6] = {};
    DWORD type = 0, size = sizeof stored;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kWifiSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    const LONG read =
        RegQueryValueEx(key, u"units", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
    RegCloseKey(key);
    ASSERT_EQ(read, ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(stored), u"mm");
}

TEST_F(WifiMainWindowTest, TheApplicationRunsTheWindowUntilItIsClosed) {
    bool ran = false;
    ms::test::AnswerDialog(IDD_WAVENOR_MAIN, [&](HWND dialog) {
        ran = true;
        EXPECT_EQ(g_mainWnd, dialog);
        SendMessage(dialog, WM_CLOSE, 0, 0);
    });
    CWifiMicroscopeApp app;
    app.m_hInstance = GetModuleHandle(nullptr);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(ran);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_mainWnd, nullptr);
}

// A settings file found damaged is said before the main window shows, once; the next start
// says nothing.
TEST_F(WifiMainWindowTest, ADamagedSettingsFileIsSaidOnceAtTheStart) {
    ms::TakeRegistryDamage(); // what an earlier case left untold
    const std::filesystem::path file = ms::ToUtf8(ms::RegistryFile());
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(ms::WriteFileAtomic(ms::RegistryFile(), "[SOFTWARE]\n\"x\"=dword:zz\n"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ms::test::ResetSeams();
        std::vector<std::u16string> before;
        ms::test::AnswerDialog(IDD_WAVENOR_MAIN, [&](HWND dialog) {
            for (const ms::test::Shown& s : ms::test::ShownLog())
                if (s.kind == ms::test::Shown::MessageBox)
                    before.push_back(s.text);
            SendMessage(dialog, WM_CLOSE, 0, 0);
        });
        CWifiMicroscopeApp app;
        app.m_hInstance = GetModuleHandle(nullptr);
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(before.size(), start == 0 ? 1u : 0u);
        if (start == 0) {
            EXPECT_NE(before[0].find(ms::RegistryFile() + u"\n"), std::u16string::npos);
            EXPECT_NE(before[0].find(ms::RegistryFile() + u".damaged-"), std::u16string::npos);
        }
    }
}

// A tool button reads the magnification first: without one it says so and chooses nothing.
// Without a stream it chooses the tool and presses its button, freezing nothing; Calibration
// chooses the line and makes it a calibration line. The Other popup offers Undo, Redo, Delete
// All and Settings, and its choice arrives as a command.
TEST_F(WifiMainWindowTest, ToolButtonsNeedAMagnificationAndTheOtherPopupSendsItsCommand) {
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    g_stillTool = 0;
    const auto click = [&](int id) {
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(Item(id)));
    };
    SetWindowText(Item(IDC_MAGNIFICATION), u"");
    SetWindowText(Item(IDC_CALIB_VALUE), u"");
    Pump();
    const size_t before = ms::test::ShownLog().size();
    click(IDC_TOOL_ARC);
    EXPECT_EQ(g_stillTool, 0);
    ASSERT_EQ(ms::test::ShownLog().size(), before + 1);
    EXPECT_EQ(ms::test::ShownLog().back().text, u"Please enter magnification!");
    EXPECT_TRUE(ms::test::ShownLog().back().type & MB_ICONEXCLAMATION);

    SetWindowText(Item(IDC_MAGNIFICATION), u"60.0");
    Pump();
    click(IDC_TOOL_ARC);
    EXPECT_EQ(g_stillTool, 9);
    EXPECT_TRUE(dlg_->ToggleButton(IDC_TOOL_ARC)->IsPressed());
    EXPECT_EQ(dlg_->StillView(), nullptr);
    EXPECT_DOUBLE_EQ(g_zoomScale, 60.0);
    click(IDC_CALIBRATION);
    EXPECT_EQ(g_stillTool, 1);
    EXPECT_EQ(g_stillCalibrating, 1);
    EXPECT_FALSE(dlg_->ToggleButton(IDC_TOOL_ARC)->IsPressed());
    g_stillCalibrating = 0;

    dlg_->commands.clear();
    ms::test::ChoosePopupCommand(ID_REDO);
    click(IDC_OTHER);
    ASSERT_FALSE(ms::test::ShownMenus().empty());
    std::vector<UINT> ids;
    for (const ms::test::ShownMenuItem& item : ms::test::ShownMenus().back().items)
        ids.push_back(item.id);
    EXPECT_EQ(ids,
              (std::vector<UINT>{ID_UNDO, ID_REDO, ID_DELETE_MEASUREMENTS, 0, ID_MEASURE_SETTING}));
    Pump();
    EXPECT_NE(std::find(dlg_->commands.begin(), dlg_->commands.end(), UINT(ID_REDO)),
              dlg_->commands.end());
    g_stillTool = 0;
}

} // namespace
