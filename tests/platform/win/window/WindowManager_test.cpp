// The window layer under a window manager (Openbox on an X server of the test's own, see
// tests/support/under_window_manager.sh), driven by real clicks and keys: a dialog opened by a
// click has the keyboard when it appears, and an edit field inside a group box takes a click,
// the caret and typed text.
#include "TestResource.h"

#include "platform/win/window/Framework.h"
#include "platform/win/window/TestSeams.h"

#include "tests/support/Pump.h"
#include "tests/support/RealInput.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using ms::test::Pump;
using ms::test::RealInput;

std::function<void(HWND)> g_onPress;   // a press on a canvas
std::function<void(HWND)> g_onCommand; // a button's click, told to its parent
HWND g_dialog = nullptr;               // the dialog that runs
int g_boxAnswer = 0;

int g_keysToCanvas = 0; // keys and characters the canvas windows were given

LRESULT CanvasProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR)
        ++g_keysToCanvas;
    if (m == WM_LBUTTONDOWN && g_onPress) {
        g_onPress(h);
        return 0;
    }
    if (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED && g_onCommand) {
        g_onCommand(h);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

INT_PTR DialogProc(HWND h, UINT m, WPARAM wp, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        g_dialog = h;
        return TRUE; // the focus goes to the first field
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(h, LOWORD(wp));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

std::u16string TextOf(HWND h) {
    WCHAR buf[128] = {};
    GetWindowText(h, buf, 128);
    return buf;
}

// How the window manager sees a top-level window: its type, the window it is transient for and
// its size hints, from the X server (xprop).
struct AsSeen {
    std::string firstType;
    unsigned long transientFor = 0;
    std::string minimum, maximum;
};
AsSeen SeenByWindowManager(QWidget* w) {
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(w->winId()),
             QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("WM_TRANSIENT_FOR"),
             QStringLiteral("WM_NORMAL_HINTS")});
    p.waitForFinished(30000);
    AsSeen seen;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        const QString l = line.trimmed();
        if (l.startsWith(QStringLiteral("_NET_WM_WINDOW_TYPE")))
            seen.firstType = l.section(QStringLiteral("= "), 1).section(u',', 0, 0).toStdString();
        else if (l.startsWith(QStringLiteral("WM_TRANSIENT_FOR")))
            seen.transientFor = l.section(u'#', 1).trimmed().toULong(nullptr, 16);
        else if (l.startsWith(QStringLiteral("program specified minimum size:")))
            seen.minimum = l.section(u':', 1).trimmed().toStdString();
        else if (l.startsWith(QStringLiteral("program specified maximum size:")))
            seen.maximum = l.section(u':', 1).trimmed().toStdString();
    }
    return seen;
}

bool HasKeyboard(HWND top) {
    QWidget* w = ms::WidgetOf(top);
    return w && w->isVisible() && QApplication::activeWindow() == w;
}

// A message box of Qt's own is up and has the keyboard.
bool BoxHasKeyboard() {
    QWidget* box = QApplication::activeModalWidget();
    return box && box->isVisible() && QApplication::activeWindow() == box;
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = CanvasProc;
            wc.lpszClassName = u"WmCanvas";
            RegisterClass(&wc);
            wc.lpszClassName = u"TestCanvas"; // named by the test dialog
            wc.lpfnWndProc = DefWindowProc;
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on an X server with a window manager (tests/support/under_window_manager.sh)";
        g_dialog = nullptr;
    }
    void TearDown() override {
        g_onPress = nullptr;
        g_onCommand = nullptr;
        ClipCursor(nullptr);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (IsWindow(*it))
                DestroyWindow(*it);
        Pump();
    }
    // A main window as the programs have one: a pop-up without a caption, shown and active.
    HWND MainWindow(int x, int y, int w, int h) {
        HWND hwnd = CreateWindowEx(0, u"WmCanvas", u"main", WS_POPUP | WS_VISIBLE, x, y, w, h,
                                   nullptr, nullptr, nullptr, nullptr);
        made_.push_back(hwnd);
        return hwnd;
    }
    HWND Child(HWND parent, LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h,
               DWORD exStyle = 0) {
        HWND hwnd = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                   parent, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }
    // Waits until the window is shown and the window manager has given it the keyboard.
    static void WaitActive(HWND top) {
        RealInput in;
        in.Then("the window has the keyboard", [top] { return HasKeyboard(top); });
        ASSERT_TRUE(in.Run()) << in.Failed();
    }
    // A main window with a button and a picture, and a second window it owns with a picture of
    // its own, active; a click on the button or a press on either picture opens the test dialog.
    struct Desk {
        HWND main, button, canvas, second, secondCanvas;
    };
    Desk OpenDialogsFrom(QRect mainRect, QRect secondRect) {
        Desk d{};
        d.main = MainWindow(mainRect.x(), mainRect.y(), mainRect.width(), mainRect.height());
        d.button = Child(d.main, u"Button", u"Open", BS_PUSHBUTTON | WS_TABSTOP, 20, 20, 100, 28);
        d.canvas = Child(d.main, u"WmCanvas", u"", 0, 20, 80, mainRect.width() - 40,
                         mainRect.height() - 100);
        d.second = CreateWindowEx(0, u"WmCanvas", u"Image Process",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, secondRect.x(),
                                  secondRect.y(), secondRect.width(), secondRect.height(), d.main,
                                  nullptr, nullptr, nullptr);
        made_.push_back(d.second);
        d.secondCanvas = Child(d.second, u"WmCanvas", u"", 0, 10, 10, secondRect.width() - 20,
                               secondRect.height() - 20);
        WaitActive(d.second);
        auto openDialog = [](HWND from) {
            DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_TEST), from, DialogProc, 0);
        };
        g_onCommand = openDialog;
        g_onPress = [d, openDialog](HWND h) {
            if (h == d.canvas)
                openDialog(h);
            // The second window's command names no owner: the dialog stands over the window
            // the command came from, the main window's last active popup, not under it.
            if (h == d.secondCanvas)
                openDialog(GetLastActivePopup(d.main));
        };
        return d;
    }
    std::vector<HWND> made_;
};

// Twenty click-opens of each dialog: the typed character lands in its first field each time,
// and Esc closes it. The dialogs open as the programs open theirs: from a button's click (on
// its release), from a press on a picture (the release comes while the dialog runs), from a
// press in a second window the main window owns, and a message box from a press (Enter answers
// it).
TEST_F(WindowManagerTest, ADialogOpenedByAClickHasTheKeyboard) {
    constexpr int kOpens = 20;
    const Desk desk = OpenDialogsFrom(QRect(100, 100, 500, 360), QRect(700, 200, 400, 300));
    const HWND button = desk.button, canvas = desk.canvas, secondCanvas = desk.secondCanvas;

    struct Source {
        const char* what;
        HWND click;
    };
    for (const Source& s : {Source{"a button's click", button}, Source{"a press", canvas},
                            Source{"a press in a second window", secondCanvas}}) {
        SCOPED_TRACE(s.what);
        int typed = 0;
        for (int i = 0; i < kOpens; ++i) {
            g_dialog = nullptr;
            RealInput in;
            in.Click("click", [&] { return ms::WidgetOf(s.click); })
                .Then("the dialog appears with the keyboard",
                      [] { return g_dialog && IsWindow(g_dialog) && HasKeyboard(g_dialog); })
                .Then("the window manager sees a dialog, transient for its owner, of fixed size",
                      [&] {
                          const AsSeen seen = SeenByWindowManager(ms::WidgetOf(g_dialog));
                          EXPECT_EQ(seen.firstType, "_NET_WM_WINDOW_TYPE_DIALOG");
                          EXPECT_EQ(seen.transientFor,
                                    ms::WidgetOf(GetAncestor(s.click, GA_ROOT))->winId());
                          EXPECT_FALSE(seen.minimum.empty());
                          EXPECT_EQ(seen.minimum, seen.maximum);
                          return true;
                      })
                .Type("type", QStringLiteral("x"))
                .Then("the character reaches the first field",
                      [&] {
                          if (TextOf(GetDlgItem(g_dialog, IDC_VALUE)) != u"x")
                              return false;
                          ++typed;
                          return true;
                      })
                .Key("Esc", QStringLiteral("Escape"))
                .Then("Esc closes the dialog", [] { return !IsWindow(g_dialog); });
            ASSERT_TRUE(in.Run()) << "open " << i + 1 << ": " << in.Failed();
        }
        EXPECT_EQ(typed, kOpens);
    }

    // A message box opened from a press takes Enter.
    g_onPress = [](HWND h) { g_boxAnswer = MessageBox(h, u"Saved.", u"Tessary", MB_OKCANCEL); };
    for (int i = 0; i < kOpens; ++i) {
        g_boxAnswer = 0;
        RealInput in;
        in.Click("click", [&] { return ms::WidgetOf(canvas); })
            .Then("the box appears with the keyboard", BoxHasKeyboard)
            .Key("Enter", QStringLiteral("Return"))
            .Then("Enter answers the box", [] { return g_boxAnswer != 0; });
        ASSERT_TRUE(in.Run()) << "box " << i + 1 << ": " << in.Failed();
        EXPECT_EQ(g_boxAnswer, IDOK);
    }
}

// A click on the window a modal dialog or box blocks leaves the keyboard with the dialog, as
// a disabled owner does on Windows, whatever the window manager makes of the click: typing
// reaches the dialog's field, Esc or Enter answer it, and the blocked window takes no key,
// then or after the dialog ends. The dialogs open from a button's click, from a press on a
// picture (whose release lands on the blocked window, as the Text tool's dialog does) and
// from a second window the main window owns; the box from a press.
TEST_F(WindowManagerTest, AClickOnTheBlockedWindowLeavesTheKeyboardWithTheDialog) {
    constexpr int kRounds = 20;
    const Desk desk = OpenDialogsFrom(QRect(100, 100, 800, 600), QRect(1000, 200, 500, 500));
    const HWND main = desk.main, button = desk.button, canvas = desk.canvas,
               secondCanvas = desk.secondCanvas;
    // A point of the window the dialog blocks, away from the dialog (centred on it).
    auto besideTheDialog = [](HWND blocked) {
        return [blocked] {
            RECT r{};
            GetWindowRect(blocked, &r);
            return QPoint(r.left + 40, r.bottom - 30);
        };
    };

    struct Source {
        const char* what;
        HWND click;
    };
    g_keysToCanvas = 0;
    for (const Source& s : {Source{"a button's click", button}, Source{"a press", canvas},
                            Source{"a press in a second window", secondCanvas}}) {
        SCOPED_TRACE(s.what);
        const HWND blocked = GetAncestor(s.click, GA_ROOT);
        for (int i = 0; i < kRounds; ++i) {
            g_dialog = nullptr;
            RealInput in;
            in.Click("open", [&] { return ms::WidgetOf(s.click); })
                .Then("the dialog appears with the keyboard",
                      [] { return g_dialog && IsWindow(g_dialog) && HasKeyboard(g_dialog); })
                .ClickAt("click the blocked window", besideTheDialog(blocked))
                .Then("the dialog keeps the keyboard",
                      [] { return IsWindow(g_dialog) && HasKeyboard(g_dialog); })
                .Type("type", QStringLiteral("x"))
                .Then("the character reaches the dialog's field",
                      [] { return TextOf(GetDlgItem(g_dialog, IDC_VALUE)) == u"x"; })
                .Key("Esc", QStringLiteral("Escape"))
                .Then("Esc closes the dialog", [] { return !IsWindow(g_dialog); });
            ASSERT_TRUE(in.Run()) << "round " << i + 1 << ": " << in.Failed();
        }
    }

    g_onPress = [](HWND h) { g_boxAnswer = MessageBox(h, u"Saved.", u"Tessary", MB_OKCANCEL); };
    for (int i = 0; i < kRounds; ++i) {
        g_boxAnswer = 0;
        RealInput in;
        in.Click("open", [&] { return ms::WidgetOf(canvas); })
            .Then("the box appears with the keyboard", BoxHasKeyboard)
            .ClickAt("click the blocked window", besideTheDialog(main))
            .Then("the box keeps the keyboard", BoxHasKeyboard)
            .Key("Esc", QStringLiteral("Escape"))
            .Then("Esc answers the box", [] { return g_boxAnswer != 0; });
        ASSERT_TRUE(in.Run()) << "box " << i + 1 << ": " << in.Failed();
        EXPECT_EQ(g_boxAnswer, IDCANCEL);
    }

    // Keys typed at a blocked window are neither taken then nor acted on later.
    g_onPress = nullptr;
    g_onCommand = nullptr;
    RealInput after;
    after.Click("click the main window", [&] { return ms::WidgetOf(canvas); })
        .Then("the main window has the keyboard", [&] { return HasKeyboard(main); });
    ASSERT_TRUE(after.Run()) << after.Failed();
    Pump();
    EXPECT_EQ(g_keysToCanvas, 0);
}

// An edit field inside a group box takes a click, the caret and typed text, in a main window
// and in a dialog, however the group box lies over it, also after an owned dialog came and
// went (as the calibration reminder does at the start) and when the click also activates the
// window. A read-only field takes the click and the caret, but no text.
TEST_F(WindowManagerTest, AnEditInsideAGroupBoxTakesAClickAndTyping) {
    HWND other = MainWindow(800, 100, 300, 200);
    HWND main = MainWindow(100, 100, 600, 420);
    // The magnification field's layout: the field first, its group box over it.
    HWND underGroup =
        Child(main, u"Edit", u"100", WS_TABSTOP | ES_AUTOHSCROLL, 40, 40, 80, 24, WS_EX_CLIENTEDGE);
    Child(main, u"Button", u"Calibration", BS_GROUPBOX, 20, 10, 200, 100);
    // A group box made first, its fields after it.
    Child(main, u"Button", u"Units", BS_GROUPBOX, 240, 10, 200, 140);
    HWND overGroup =
        Child(main, u"Edit", u"1", WS_TABSTOP | ES_AUTOHSCROLL, 260, 40, 80, 24, WS_EX_CLIENTEDGE);
    HWND readOnly =
        Child(main, u"Edit", u"50", WS_TABSTOP | ES_READONLY, 260, 90, 80, 24, WS_EX_CLIENTEDGE);
    // A dialog's field with a group box over it.
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_TEST), main, DialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    made_.push_back(dialog);
    HWND inDialog = GetDlgItem(dialog, IDC_VALUE);
    RECT r{};
    GetWindowRect(inDialog, &r);
    POINT at{r.left - 10, r.top - 20};
    ScreenToClient(dialog, &at);
    Child(dialog, u"Button", u"Value", BS_GROUPBOX, at.x, at.y, r.right - r.left + 20,
          r.bottom - r.top + 30);
    SetWindowPos(dialog, nullptr, 100, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitActive(main);

    // An owned dialog comes and goes first, as the calibration reminder does.
    g_dialog = nullptr;
    QTimer::singleShot(0, [] {
        RealInput in;
        in.Then("the reminder appears", [] {
              return g_dialog && HasKeyboard(g_dialog);
          }).Key("Enter", QStringLiteral("Return"));
        EXPECT_TRUE(in.Run()) << in.Failed();
    });
    // Enter presses its only button, which has the focus.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_SMALL), main, DialogProc, 0), IDCANCEL);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);

    struct Row {
        const char* what;
        HWND field;
        HWND top;
        bool fromAnotherWindow;
        std::u16string after;
    };
    const Row rows[] = {
        {"field under its group box", underGroup, main, false, u"250"},
        {"field under its group box, window inactive", underGroup, main, true, u"250"},
        {"field over its group box", overGroup, main, false, u"250"},
        {"field over its group box, window inactive", overGroup, main, true, u"250"},
        {"read-only field", readOnly, main, false, u"50"},
        {"dialog's field under a group box", inDialog, dialog, false, u"250"},
        {"dialog's field under a group box, dialog inactive", inDialog, dialog, true, u"250"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetWindowText(underGroup, u"100");
        SetWindowText(overGroup, u"1");
        SetWindowText(inDialog, u"7");
        RealInput in;
        if (row.fromAnotherWindow)
            in.Click("click the other window", [&] {
                  return ms::WidgetOf(other);
              }).Then("the other window has the keyboard", [&] { return HasKeyboard(other); });
        in.Click("click the field", [&] { return ms::WidgetOf(row.field); })
            .Then("the field has the focus",
                  [&] { return HasKeyboard(row.top) && GetFocus() == row.field; })
            .Key("select all", QStringLiteral("ctrl+a"))
            .Type("type", QStringLiteral("250"))
            .Then("the text is typed", [&] { return TextOf(row.field) == row.after; });
        EXPECT_TRUE(in.Run()) << in.Failed() << "; the field reads \""
                              << QString::fromStdU16String(TextOf(row.field)).toStdString() << "\"";
        // The caret shows in a field that has the focus.
        EXPECT_TRUE(ms::WidgetOf(row.field)->hasFocus());
    }
}

// The frame the window manager puts around a top-level widget (_NET_FRAME_EXTENTS: left,
// right, top, bottom), from the X server; empty until it has framed the window.
QMargins FrameExtents(QWidget* w) {
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                      QStringLiteral("_NET_FRAME_EXTENTS")});
    p.waitForFinished(30000);
    const QStringList parts =
        QString::fromUtf8(p.readAllStandardOutput()).section(u'=', 1).split(u',');
    if (parts.size() != 4)
        return {};
    return QMargins(parts[0].trimmed().toInt(), parts[2].trimmed().toInt(),
                    parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
}

// How much of a title bar is drawn over its background: on each line the pixels that stand out
// from the line's most common colour (the title's letters, the icon, the buttons).
int DrawnPixels(const QImage& bar) {
    int drawn = 0;
    for (int y = 0; y < bar.height(); ++y) {
        std::map<QRgb, int> count;
        for (int x = 0; x < bar.width(); ++x)
            ++count[bar.pixel(x, y)];
        const QRgb back =
            std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        for (int x = 0; x < bar.width(); ++x) {
            const QRgb p = bar.pixel(x, y);
            if (std::abs(qRed(p) - qRed(back)) + std::abs(qGreen(p) - qGreen(back)) +
                    std::abs(qBlue(p) - qBlue(back)) >
                90)
                ++drawn;
        }
    }
    return drawn;
}

// Where a top-level widget stands on the screen, from the X server (Qt may not know yet where
// the window manager put it).
QRect OnScreen(QWidget* w) {
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    p.waitForFinished(30000);
    int x = 0, y = 0, width = 0, height = 0;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QString l = line.trimmed();
        const int value = l.section(u':', 1).trimmed().toInt();
        if (l.startsWith(QStringLiteral("Absolute upper-left X:")))
            x = value;
        else if (l.startsWith(QStringLiteral("Absolute upper-left Y:")))
            y = value;
        else if (l.startsWith(QStringLiteral("Width:")))
            width = value;
        else if (l.startsWith(QStringLiteral("Height:")))
            height = value;
    }
    return QRect(x, y, width, height);
}

// The title bar of the active modal widget as the screen shows it (the window manager's frame
// above the widget), once the window manager has framed and drawn it: something drawn, and two
// grabs in a row alike (`last` keeps the one before).
QImage ShownTitleBar(QImage& last) {
    if (!BoxHasKeyboard())
        return {};
    QWidget* box = QApplication::activeModalWidget();
    const QMargins frame = FrameExtents(box);
    if (frame.top() < 8)
        return {};
    const QRect inner = OnScreen(box);
    const QImage now = box->screen()
                           ->grabWindow(0, inner.left() - frame.left(), inner.top() - frame.top(),
                                        inner.width() + frame.left() + frame.right(), frame.top())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    const bool settled = now == last && DrawnPixels(now) > 0;
    last = now;
    return settled ? now : QImage();
}

// A message box is at least as wide as its title needs: the title bar shows as much of the
// title as that of a box made wide by its text, also for a short text, a caption longer than
// the text, and no caption (the window manager then shows the program's name).
TEST_F(WindowManagerTest, AMessageBoxShowsItsWholeTitle) {
    struct Row {
        const char* what;
        const char16_t* text;
        const char16_t* caption;
    };
    const std::u16string wide(120, u'W');
    const Row rows[] = {
        {"short text, short caption", u"No printer found!", u"Wavenor"},
        {"short text, no caption", u"Save successfully!", u""},
        {"short text, long caption", u"Saved.", u"Wavenor measurement: the calibration is missing"},
    };
    auto drawnTitle = [](const char16_t* text, const char16_t* caption) {
        int drawn = -1;
        QTimer::singleShot(0, [&drawn] {
            QImage bar, last;
            RealInput in;
            in.Then("the box is framed and drawn", [&bar, &last] {
                  bar = ShownTitleBar(last);
                  return !bar.isNull();
              }).Key("Enter", QStringLiteral("Return"));
            EXPECT_TRUE(in.Run()) << in.Failed();
            drawn = bar.isNull() ? -1 : DrawnPixels(bar);
        });
        EXPECT_EQ(MessageBox(nullptr, text, caption, MB_OK), IDOK);
        return drawn;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int roomy = drawnTitle(wide.c_str(), row.caption);
        const int box = drawnTitle(row.text, row.caption);
        ASSERT_GT(roomy, 0);
        EXPECT_GE(box, roomy * 95 / 100)
            << "the title is cut: " << box << " of " << roomy << " pixels drawn";
    }
}

// The cursor confined to a picture (ClipCursor, as a shape in progress confines it) with the
// real pointer: moved onto a button beside the picture, the pointer is put back on the picture
// where the operator sees it; a click there is the picture's, on the picture; a quick move
// and click onto the button presses nothing and puts no press off the picture. Once the
// confinement ends the button takes its click.
TEST_F(WindowManagerTest, TheConfinedPointerStaysOnThePictureAndTheButtonBesideItTakesNoClick) {
    HWND main = MainWindow(100, 100, 600, 420);
    HWND button = Child(main, u"Button", u"Save", BS_PUSHBUTTON, 20, 20, 100, 28);
    HWND canvas = Child(main, u"WmCanvas", u"", 0, 20, 80, 560, 320);
    WaitActive(main);
    RECT clip{};
    std::vector<POINT> presses;
    int clicks = 0;
    g_onPress = [&](HWND h) {
        if (h != canvas)
            return;
        POINT at{};
        GetCursorPos(&at);
        presses.push_back(at);
        if (GetCapture() != canvas) {
            SetCapture(canvas);
            GetWindowRect(canvas, &clip);
            ClipCursor(&clip);
        }
    };
    g_onCommand = [&](HWND) { ++clicks; };
    const auto onPicture = [&](QPoint p) {
        return p.x() >= clip.left && p.x() < clip.right && p.y() >= clip.top && p.y() < clip.bottom;
    };
    const auto pointerOnPicture = [&] { return onPicture(QCursor::pos()); };
    const auto centreOf = [](HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const QPoint onButton = centreOf(button);

    RealInput in;
    in.Click("press the picture", [&] { return ms::WidgetOf(canvas); })
        .Then("the picture holds the mouse", [&] { return GetCapture() == canvas; })
        .XDo("move onto the button", {QStringLiteral("mousemove"), QString::number(onButton.x()),
                                      QString::number(onButton.y())})
        .Then("the pointer is put back on the picture", pointerOnPicture)
        .XDo("click where the pointer is held", {QStringLiteral("click"), QStringLiteral("1")})
        .Then("the press reaches the picture", [&] { return presses.size() == 2; })
        .ClickAt("move and click onto the button at once", [&] { return onButton; })
        .Then("the pointer is put back on the picture again", pointerOnPicture)
        .Then(
            "the confinement ends", [] { return true; },
            [] {
                ClipCursor(nullptr);
                ReleaseCapture();
            })
        .ClickAt("click the button", [&] { return onButton; })
        .Then("the button takes the click", [&] { return clicks > 0; });
    ASSERT_TRUE(in.Run()) << in.Failed();
    Pump();
    EXPECT_EQ(clicks, 1);
    for (const POINT& p : presses)
        EXPECT_TRUE(onPicture(QPoint(p.x, p.y))) << p.x << "," << p.y;
}

} // namespace
