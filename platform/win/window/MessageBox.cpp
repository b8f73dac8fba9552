// Message boxes over QMessageBox, MessageBeep, and the test seams for message boxes and
// modal dialogs.
#include "platform/win/window/Framework.h"
#include "platform/win/window/TestSeams.h"
#include "window/SystemIcons.h"
#include "window/WindowInternal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>
#include <deque>
#include <memory>

namespace ms::test {

namespace {

struct DialogScript {
    UINT templateId;
    std::function<void(HWND)> script;
};

std::deque<std::function<int()>>& BoxAnswers() {
    static std::deque<std::function<int()>> q;
    return q;
}

std::deque<DialogScript>& DialogScripts() {
    static std::deque<DialogScript> q;
    return q;
}

std::vector<Shown>& Log() {
    static std::vector<Shown> log;
    return log;
}

} // namespace

void AnswerMessageBox(int answer) {
    BoxAnswers().push_back([answer] { return answer; });
}

void AnswerMessageBox(std::function<int()> whileShown) {
    BoxAnswers().push_back(std::move(whileShown));
}

void AnswerDialog(UINT templateId, std::function<void(HWND)> script) {
    DialogScripts().push_back(DialogScript{templateId, std::move(script)});
}

void PressInDialog(UINT templateId, int buttonId) {
    AnswerDialog(templateId, [buttonId](HWND dlg) {
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(buttonId), BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg, buttonId)));
    });
}

const std::vector<Shown>& ShownLog() {
    return Log();
}

namespace {
std::vector<std::function<void()>>& SeamResets() {
    static std::vector<std::function<void()>> v;
    return v;
}
} // namespace

void AddSeamReset(std::function<void()> reset) {
    SeamResets().push_back(std::move(reset));
}

void ResetSeams() {
    wnd::ClearQuit();
    UseTestTimerClock(false);
    BoxAnswers().clear();
    DialogScripts().clear();
    Log().clear();
    for (const auto& reset : SeamResets())
        reset();
}

} // namespace ms::test

namespace ms {

INT_PTR RunModalDialog(HWND dialog, UINT templateId) {
    using namespace test;
    Shown rec{Shown::Dialog, {}, {}, 0, templateId, 0, false};
    WCHAR caption[256];
    GetWindowText(dialog, caption, 256);
    rec.caption = caption;
    auto& scripts = DialogScripts();
    auto it = std::find_if(scripts.begin(), scripts.end(), [templateId](const DialogScript& s) {
        return s.templateId == 0 || s.templateId == templateId;
    });
    bool scripted = it != scripts.end();
    auto leftOpen = std::make_shared<bool>(false);
    if (scripted) {
        auto script = std::move(it->script);
        scripts.erase(it);
        // The script runs once the loop runs, as an operator would act on the shown dialog.
        QTimer::singleShot(0, QCoreApplication::instance(), [dialog, script, leftOpen] {
            if (!IsWindow(dialog) || !InModalLoop(dialog))
                return;
            if (script)
                script(dialog);
            if (IsWindow(dialog) && InModalLoop(dialog)) {
                *leftOpen = true;
                EndModalLoop(dialog, IDCANCEL);
            }
        });
    }
    const std::size_t index = Log().size();
    Log().push_back(rec);
    const INT_PTR result = RunModalLoop(dialog);
    Log()[index].result = result;
    Log()[index].leftOpen = *leftOpen;
    return result;
}

} // namespace ms

using namespace ms;

namespace {

int DefaultAnswer(UINT type) {
    const UINT defButton = (type >> 8) & 3;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return defButton == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE:
        return defButton == 1 ? IDRETRY : defButton == 2 ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL:
        return defButton == 1 ? IDNO : defButton == 2 ? IDCANCEL : IDYES;
    case MB_YESNO:
        return defButton == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL:
        return defButton == 1 ? IDCANCEL : IDRETRY;
    default:
        return IDOK;
    }
}

// What a title bar shows beside its caption: the window's icon, its buttons, the margins.
constexpr int kTitleBarExtras = 120;

// The title the window manager shows for `caption`: a Qt window never has an empty one, the
// program's name stands in (a box given "" as its caption is titled with it).
QString TitleAsShown(const QString& caption) {
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

struct B {
    QMessageBox::StandardButton qt;
    int id;
};

std::vector<B> ButtonsOf(UINT type) {
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    return buttons;
}

} // namespace

namespace {

// A message box that has its final size when it appears. Qt sizes a box as it is shown, and a
// text too wide for the screen is wrapped anywhere, which changes the height a second pass finds
// once the event loop runs: the box is resized after the window manager has placed it. On X
// that resize carries the position Qt last heard of, which on a busy machine can be one from
// before the window manager placed the box (where the window was made, the screen's corner),
// and the window manager moves the box there, its title bar above the screen. The second pass
// is run here, before the window is mapped.
class SettledMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        if (!e->spontaneous()) {
            QEvent settle(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &settle);
        }
    }
};

} // namespace

namespace ms::wnd {

std::unique_ptr<QMessageBox> MakeMessageBox(HWND owner, const QString& text, const QString& caption,
                                            UINT type) {
    // Without an owner the box stays over the active window; not over one already hidden, which
    // is a destroyed window on its way out that would take the box with it.
    QWidget* active = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> made =
        std::make_unique<SettledMessageBox>(active && active->isVisible() ? active : nullptr);
    QMessageBox& box = *made;
    if (QWidget* ow = WidgetOf(owner ? GetAncestor(owner, GA_ROOT) : nullptr))
        box.setParent(ow, box.windowFlags());
    box.setWindowTitle(caption);
    box.setText(text);
    SetMessageBoxIcon(box, type);
    const std::vector<B> buttons = ButtonsOf(type);
    QMessageBox::StandardButtons set;
    for (const B& b : buttons)
        set |= b.qt;
    box.setStandardButtons(set);
    const std::size_t def = std::min<std::size_t>((type >> 8) & 3, buttons.size() - 1);
    box.setDefaultButton(buttons[def].qt);
    if (set & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    // The box is at least as wide as its caption with the title bar's icon and buttons
    // around it (a short text alone would cut the caption to a few letters).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QFontMetrics fm(QApplication::font());
        const int captionWidth =
            fm.horizontalAdvance(TitleAsShown(caption)) * 5 / 4 + kTitleBarExtras;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    PrepareQtDialog(&box);
    return made;
}

} // namespace ms::wnd

namespace {

int ShowQtBox(HWND owner, const QString& text, const QString& caption, UINT type) {
    std::unique_ptr<QMessageBox> made = ms::wnd::MakeMessageBox(owner, text, caption, type);
    QMessageBox& box = *made;
    const std::vector<B> buttons = ButtonsOf(type);
    QMessageBox::StandardButtons set;
    for (const B& b : buttons)
        set |= b.qt;
    const int r = box.exec();
    for (const B& b : buttons)
        if (b.qt == r)
            return b.id;
    // Closed by the window manager: Cancel where there is one, else the only button.
    return (set & QMessageBox::Cancel) ? IDCANCEL : buttons.front().id;
}

} // namespace

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    EnsureApplication();
    test::Shown rec{test::Shown::MessageBox,
                    caption ? caption : u"Error",
                    text ? text : u"",
                    type,
                    0,
                    0,
                    false};
    int answer;
    auto& answers = test::BoxAnswers();
    if (!answers.empty()) {
        // Taken off first: what runs while the box stands may show boxes of its own.
        const std::function<int()> script = std::move(answers.front());
        answers.pop_front();
        answer = script();
    } else if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        answer = DefaultAnswer(type);
    } else {
        // The box takes the mouse while it stands, and the owner is disabled, as with any
        // modal dialog.
        PointerFreedForModal freed;
        HWND top = owner ? GetAncestor(owner, GA_ROOT) : CurrentModalWindow();
        const bool disable = top && IsWindowEnabled(top);
        if (disable)
            EnableWindow(top, FALSE);
        answer = ShowQtBox(owner, QString::fromUtf16(rec.text.c_str()),
                           QString::fromUtf16(rec.caption.c_str()), type);
        if (disable && IsWindow(top))
            EnableWindow(top, TRUE);
    }
    rec.result = answer;
    test::Log().push_back(rec);
    return answer;
}

BOOL MessageBeep(UINT) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QCoreApplication::instance())
        QApplication::beep();
    return TRUE;
}
