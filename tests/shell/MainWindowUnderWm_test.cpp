// Tessary's main window under a window manager (Openbox on an X server of the test's own, see
// tests/support/under_window_manager.sh), with real clicks and keys: the fields inside its
// group boxes and its dialogs' fields take a click, the caret and typed text after the start's
// calibration reminder came and was answered; Enter in Input Text keeps the text; the player
// and Recorder Setting left by Alt+F4 and the window manager's close leave the camera running
// at the size the operator picked.
#include "tests/shell/MainWindowHarness.h"

#include "measure/PenSettingDlg.h"
#include "measure/TextDlg.h"

#include "tests/media/Recording.h"
#include "tests/support/RealInput.h"
#include "tests/support/SolidPicture.h"
#include "tests/support/WindowManagerClose.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <functional>

namespace {

using ms::test::RealInput;
using mstest::SteppedCamera;

std::u16string TextOf(HWND h) {
    WCHAR buf[128] = {};
    GetWindowText(h, buf, 128);
    return buf;
}

bool HasKeyboard(HWND top) {
    QWidget* w = ms::WidgetOf(top);
    return w && w->isVisible() && QApplication::activeWindow() == w;
}

class MainWindowUnderWmTest : public mstest::MainWindowHarness {
protected:
    void SetUp() override {
        MainWindowHarness::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on an X server with a window manager (tests/support/under_window_manager.sh)";
        ms::capture::SyntheticCamera::Instance().SetDevices({SteppedCamera()});
        // The window as it starts: the program's main window, owner of its dialogs, with its
        // calibration reminder answered by Enter.
        dlg_ = std::make_unique<CMicroscopeDlg>();
        app_.m_pMainWnd = dlg_.get();
        ASSERT_TRUE(dlg_->Create(IDD_MAIN));
        RealInput in;
        in.Then("the calibration reminder has the keyboard",
                [] {
                    QWidget* w = QApplication::activeWindow();
                    return w && w->windowTitle() == QStringLiteral("Prompt");
                })
            .Key("Enter", QStringLiteral("Return"))
            .Then("the main window has the keyboard", [this] { return HasKeyboard(dlg_->m_hWnd); });
        ASSERT_TRUE(in.Run()) << in.Failed();
    }
    void TearDown() override {
        MainWindowHarness::TearDown();
        app_.m_pMainWnd = nullptr;
    }
    CWinApp app_{u"UnderWm"};
    // Steps that click the field, select its text and type `text`; `after` is what the field
    // then reads. The field's window is asked for when the steps get there.
    static void ClickAndType(RealInput& in, std::function<HWND()> top, std::function<HWND()> field,
                             const QString& text, const std::u16string& after) {
        in.Click("click the field", [field] { return ms::WidgetOf(field()); })
            .Then("the field has the focus",
                  [top, field] { return HasKeyboard(top()) && GetFocus() == field(); })
            .Key("select all", QStringLiteral("ctrl+a"))
            .Type("type", text)
            .Then("the text is typed, and the caret shows in the field", [field, after] {
                return TextOf(field()) == after && ms::WidgetOf(field())->hasFocus();
            });
    }
    void ClickAndType(HWND field, const QString& text, const std::u16string& after) {
        RealInput in;
        HWND top = dlg_->m_hWnd;
        ClickAndType(
            in, [top] { return top; }, [field] { return field; }, text, after);
        EXPECT_TRUE(in.Run()) << in.Failed() << "; the field reads \""
                              << QString::fromStdU16String(TextOf(field)).toStdString() << "\"";
    }
};

// The magnification field lies inside the Calibration group box, whose widget is above it; the
// read-only calibrated value in the same group box takes the click and the caret but no text;
// the pen dialog's width field takes typing. (One window for the whole case, as an operator
// has one main window.)
TEST_F(MainWindowUnderWmTest, TheFieldsTakeAClickAndTyping) {
    ClickAndType(Item(IDC_SCALE), QStringLiteral("250"), u"250");
    SetWindowText(Item(IDC_CALIBRATED), u"12.5");
    ClickAndType(Item(IDC_CALIBRATED), QStringLiteral("250"), u"12.5");

    // The dialog runs its own loop; the steps go on inside it.
    CPenSettingDlg pen(dlg_.get());
    QTimer::singleShot(0, [&pen] { pen.DoModal(); });
    RealInput in;
    in.Then("the pen dialog has the keyboard",
            [&pen] { return pen.m_hWnd && IsWindow(pen.m_hWnd) && HasKeyboard(pen.m_hWnd); });
    ClickAndType(
        in, [&pen] { return pen.m_hWnd; }, [&pen] { return GetDlgItem(pen.m_hWnd, IDC_PEN_WIDTH); },
        QStringLiteral("3"), u"3");
    in.Key("Esc", QStringLiteral("Escape")).Then("Esc closes the pen dialog", [&pen] {
        return !pen.m_hWnd;
    });
    EXPECT_TRUE(in.Run()) << in.Failed();
}

// Input Text with real keys: what is typed at its opening and Enter end it with OK and the
// text (Esc is the way out without a text).
TEST_F(MainWindowUnderWmTest, EnterInInputTextKeepsTheTypedText) {
    CTextDlg text(dlg_.get());
    INT_PTR result = 0;
    QTimer::singleShot(0, [&] { result = text.DoModal(); });
    auto field = [&text] { return GetDlgItem(text.m_hWnd, IDC_TEXT_EDIT); };
    RealInput in;
    in.Then("Input Text has the keyboard in its field",
            [&] {
                return text.m_hWnd && IsWindow(text.m_hWnd) && HasKeyboard(text.m_hWnd) &&
                       GetFocus() == field();
            })
        .Type("type", QStringLiteral("Hello 123"))
        .Then("the text is typed", [&] { return TextOf(field()) == u"Hello 123"; })
        .Key("Enter", QStringLiteral("Return"))
        .Then("Enter closes it", [&text] { return !text.m_hWnd; });
    ASSERT_TRUE(in.Run()) << in.Failed();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::u16string(text.m_text.GetString()), u"Hello 123");
}

// Recorder Setting opened by a click on the AVI button keeps the keyboard when the main window
// beside it is clicked: Esc closes it every time, and F3 pressed at the blocked main window
// meanwhile opens nothing, then or after the dialog is gone.
TEST_F(MainWindowUnderWmTest, AClickBesideRecorderSettingLeavesItTheKeyboard) {
    auto recorderSettings = [] {
        int n = 0;
        for (const ms::test::Shown& s : ms::test::ShownLog())
            n += s.kind == ms::test::Shown::Dialog && s.templateId == IDD_RECORDER_SETTING;
        return n;
    };
    auto recorderOpen = [] {
        HWND top = ms::CurrentModalWindow();
        return top && HasKeyboard(top) ? top : nullptr;
    };
    // Beside the dialog: the main window's bottom left corner, away from the dialog and from
    // the buttons.
    const HWND main = dlg_->m_hWnd;
    auto beside = [main] {
        RECT r{};
        GetWindowRect(main, &r);
        return QPoint(r.left + 30, r.bottom - 30);
    };
    constexpr int kRounds = 10;
    for (int i = 0; i < kRounds; ++i) {
        RealInput in;
        in.Click("click the AVI button", [this] { return ms::WidgetOf(Item(IDC_BTN_RECORD)); })
            .Then("Recorder Setting has the keyboard", [&] { return recorderOpen() != nullptr; })
            .ClickAt("click the main window beside it", beside)
            .Then("Recorder Setting keeps the keyboard", [&] { return recorderOpen() != nullptr; })
            .Key("F3", QStringLiteral("F3"))
            .Key("Esc", QStringLiteral("Escape"))
            .Then("Esc closes it", [] { return ms::CurrentModalWindow() == nullptr; });
        ASSERT_TRUE(in.Run()) << "round " << i + 1 << ": " << in.Failed();
    }
    // The main window has the keyboard again; nothing opened the dialog a second time.
    RealInput after;
    after.Then("the main window has the keyboard", [main] { return HasKeyboard(main); });
    ASSERT_TRUE(after.Run()) << after.Failed();
    ms::test::Pump();
    EXPECT_EQ(recorderSettings(), kRounds);
    EXPECT_EQ(ms::CurrentModalWindow(), nullptr);
}

// Ways out of a modal window: Esc, and the two the window manager has, the real Alt+F4 (Openbox
// takes it) and its close asked from outside (what its title bar's close button does).
struct ModalWayOut {
    const char* name;
    std::function<void(RealInput&, std::function<HWND()> window)> leave;
};

const ModalWayOut kEsc{
    "Esc", [](RealInput& in, std::function<HWND()>) { in.Key("Esc", QStringLiteral("Escape")); }};
const ModalWayOut kAltF4{"Alt+F4", [](RealInput& in, std::function<HWND()>) {
                             in.Key("Alt+F4", QStringLiteral("alt+F4"));
                         }};
const ModalWayOut kWindowManagerClose{
    "the window manager's close", [](RealInput& in, std::function<HWND()> window) {
        in.Then(
            "ask the window manager to close it", [] { return true; },
            [window] { EXPECT_TRUE(ms::test::AskWindowManagerToClose(ms::WidgetOf(window()))); });
    }};

class WayOutUnderWmTest : public MainWindowUnderWmTest {
protected:
    // The modal window of template `templateId` while it has the keyboard.
    static HWND Modal(UINT templateId) {
        HWND top = ms::CurrentModalWindow();
        const auto& shown = ms::test::ShownLog();
        return top && HasKeyboard(top) && !shown.empty() && shown.back().templateId == templateId
                   ? top
                   : nullptr;
    }
    // Steps: F2 with the keyboard at the main window, then the camera's next frames until the
    // still is written; `size` is what it reads.
    void Still(RealInput& in, QSize* size) {
        in.Key("F2", QStringLiteral("F2")).Then("a still is written", [this, size] {
            const std::u16string last = lastStill_;
            ms::capture::SyntheticCamera::Instance().PushFrame("cam");
            const std::u16string now = dlg_->Stills().State().lastSnapshotPath;
            if (now == last)
                return false;
            dlg_->FinishStills();
            lastStill_ = now;
            *size = QImage(QString::fromStdU16String(now)).size();
            return true;
        });
    }
    std::u16string lastStill_;
};

// A recording opened from the strip's video tab by a double click: the camera rests while the
// player runs, and after the player is closed by Alt+F4 or by the window manager the live view
// runs again and F2 writes a still.
TEST_F(WayOutUnderWmTest, ThePlayerLeftThroughTheWindowManagerStartsTheCameraAgain) {
    namespace fs = std::filesystem;
    const fs::path avi = fs::path(ms::ToUtf8(g_paths.videoDir)) / "20260307090501.avi";
    WriteRecording(avi.string());
    mstest::WriteSolidPicture(avi.string() + ".bmp", 640, 480, RGB(30, 120, 200),
                              DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(g_thumbnailView &&
                g_thumbnailView->AddVideo(ms::FromUtf8(avi.string() + ".bmp").c_str()));
    SendMessage(dlg_->m_hWnd, WM_COMMAND, IDC_BTN_SHOW_VIDEOS, 0);
    const ThumbnailList& list = g_thumbnailView->CurrentList();
    ASSERT_EQ(list.IsSelected(list.Count() - 1), true);
    const RECT& slot = g_thumbnailView->Geometry().slotRects[list.Count() - 1 - list.firstVisible];
    const QPoint item =
        ms::WidgetOf(g_thumbnailView->m_hWnd)
            ->mapToGlobal(QPoint((slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2));
    for (const ModalWayOut& way : {kAltF4, kWindowManagerClose}) {
        SCOPED_TRACE(way.name);
        QSize still;
        RealInput in;
        in.XDo("double click the recording",
               {QStringLiteral("mousemove"), QString::number(item.x()), QString::number(item.y()),
                QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                QStringLiteral("1")})
            .Then("the player has the keyboard", [] { return Modal(IDD_AVI_PLAYER) != nullptr; })
            .Then("the camera rests",
                  [] { return !ms::capture::SyntheticCamera::Instance().PushFrame("cam"); });
        way.leave(in, [] { return Modal(IDD_AVI_PLAYER); });
        in.Then("the player is gone and the main window has the keyboard",
                [this] { return !ms::CurrentModalWindow() && HasKeyboard(dlg_->m_hWnd); });
        in.Then("the live view runs",
                [] { return ms::capture::SyntheticCamera::Instance().PushFrame("cam"); });
        Still(in, &still);
        ASSERT_TRUE(in.Run()) << in.Failed();
        EXPECT_EQ(still, QSize(1600, 1200));
    }
}

// F11 (stills of 1280x960), then Recorder Setting left by Esc, Alt+F4 and the window
// manager's close: each later still has the size the operator picked.
TEST_F(WayOutUnderWmTest, RecorderSettingLeftWithoutRecordingKeepsTheOperatorsSize) {
    QSize first;
    RealInput start;
    start.Key("F11", QStringLiteral("F11"));
    Still(start, &first);
    ASSERT_TRUE(start.Run()) << start.Failed();
    ASSERT_EQ(first, QSize(1280, 960));
    for (const ModalWayOut& way : {kEsc, kAltF4, kWindowManagerClose}) {
        SCOPED_TRACE(way.name);
        QSize still;
        RealInput in;
        in.Key("F3", QStringLiteral("F3"))
            .Then("Recorder Setting has the keyboard, the camera at 640x480", [] {
                return Modal(IDD_RECORDER_SETTING) &&
                       g_captureWnd.CurrentFormat().bmiHeader.biWidth == 640;
            });
        way.leave(in, [] { return Modal(IDD_RECORDER_SETTING); });
        in.Then("Recorder Setting is gone and the main window has the keyboard",
                [this] { return !ms::CurrentModalWindow() && HasKeyboard(dlg_->m_hWnd); });
        Still(in, &still);
        ASSERT_TRUE(in.Run()) << in.Failed();
        EXPECT_EQ(still, first);
        EXPECT_EQ(g_recording.load(), 0);
    }
}

} // namespace
