// Dialogs as a window manager sees them. A dialog is typed as one (Qt's dialog type, which a
// window manager reads from _NET_WM_WINDOW_TYPE), is transient for its owner's top-level window
// and has a fixed size where its style has no sizing border (PlaceWidget pins it). A window
// manager may still draw minimise and maximise buttons on it (Openbox does on every dialog):
// maximise does nothing to a window of fixed size, and a dialog minimised on its own comes back
// (one minimised together with its owner comes back with it). What matters is that the dialog
// has the keyboard when it appears, however it was opened.
#include "window/WindowInternal.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ms::wnd {

namespace {

// Asks for the keyboard when the dialog appears. A window manager focuses a new transient
// dialog of the focused window on its own; asking again costs nothing and covers one that
// waits for the request (the activation is sent once the window is mapped). A dialog also
// stays when a window manager minimises it with a button it draws on every dialog: its owner
// waits on it.
class KeepDialogUp : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow())
            return false;
        if (e->type() == QEvent::Show)
            ActivateShownWindow(w);
        else if (e->type() == QEvent::WindowStateChange && e->spontaneous() && w->isMinimized())
            UndoMinimise(w);
        return false;
    }
};

} // namespace

void ActivateShownWindow(QWidget* window) {
    if (!window || !window->isWindow() || Headless())
        return;
    window->raise();
    window->activateWindow();
}

void UndoMinimise(QWidget* window) {
    // Once Qt has finished with the state change it is telling of.
    QTimer::singleShot(0, window, [window] {
        // Minimised with its owner, it comes back with its owner.
        QWidget* owner = window->parentWidget();
        if (window->isMinimized() && !(owner && owner->window()->isMinimized())) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            ActivateShownWindow(window);
        }
    });
}

void PrepareQtDialog(QWidget* dialog) {
    if (!dialog || !dialog->isWindow())
        return;
    if ((dialog->windowFlags() & Qt::WindowType_Mask) != Qt::Dialog)
        dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    dialog->installEventFilter(new KeepDialogUp(dialog));
}

} // namespace ms::wnd
