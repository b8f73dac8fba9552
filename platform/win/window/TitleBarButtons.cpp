// Title-bar buttons under a window manager that picks them by the window's type.
//
// Qt hands the buttons a window's flags ask for to the window manager as Motif hints, and most
// window managers draw exactly those. Openbox reads from those hints only whether there is a
// title bar at all: its buttons follow the window's type (_NET_WM_WINDOW_TYPE), and a dialog
// there always has minimise and maximise (a fixed size only makes maximise inert). Of the
// types it knows only a toolbar (or a torn-off menu) comes without both, so there a window
// whose caption asks for neither box is typed a toolbar first, with Qt's dialog or normal type
// after it for anyone reading further. Other window managers keep Qt's types: some of them
// draw a toolbar without any title bar.
#include "platform/win/window/TestSeams.h"
#include "window/WindowInternal.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace ms::wnd {

namespace {

int g_forced = -1; // test seam: -1 asks the display

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!r)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}

// The value of a window's property, empty when it has none.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
    if (prop == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return {};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 64), nullptr);
    if (!r)
        return {};
    std::string value(static_cast<const char*>(xcb_get_property_value(r)),
                      static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
}

// The running window manager's name, as it announces itself on the root window (EWMH).
std::string WindowManagerName() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    const std::string check =
        Property(c, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t wm = 0;
    std::memcpy(&wm, check.data(), sizeof wm);
    return Property(c, wm, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"));
}

} // namespace

bool CaptionWithoutBoxes(DWORD style, DWORD exStyle) {
    return (style & WS_CAPTION) == WS_CAPTION && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) &&
           !(exStyle & WS_EX_TOOLWINDOW);
}

bool WindowManagerPicksButtonsByType() {
    if (g_forced >= 0)
        return g_forced != 0;
    // Asked each time: the window manager may have been started after the program.
    return WindowManagerName() == "Openbox";
}

void TypeForTitleBarButtons(QWidget* widget, bool withoutBoxes) {
    if (!widget || !widget->isWindow())
        return;
    const bool toolbar = withoutBoxes && WindowManagerPicksButtonsByType();
    if (!toolbar && !widget->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar))
        return;
    // Qt passes the type on only to a window that exists; setting it again after the flags
    // changed keeps it on the window the flags made.
    widget->winId();
    widget->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
    widget->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, toolbar);
}

namespace {

// Asks for the keyboard when the dialog appears, which such a window manager does not give a
// toolbar on its own.
class ActivateOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(watched))
                w->activateWindow();
        return false;
    }
};

} // namespace

void PrepareQtDialog(QWidget* dialog) {
    TypeForTitleBarButtons(dialog, true);
    if (dialog && dialog->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar))
        dialog->installEventFilter(new ActivateOnShow(dialog));
}

void ForceButtonsByTypeForTest(int state) {
    g_forced = state;
}

} // namespace ms::wnd

namespace ms::test {

void PretendButtonsByType(bool on) {
    wnd::ForceButtonsByTypeForTest(on ? 1 : 0);
}

} // namespace ms::test
