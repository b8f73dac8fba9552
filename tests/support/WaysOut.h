// The ways an operator leaves a window, delivered as the window system delivers them when no
// window manager takes them first: a click on one of its buttons, Esc and Alt+F4 at the control
// that has the keyboard, and the window's close from outside (what the window manager's close
// button, its Alt+F4 and a task bar's close all send). The `wm` tests do the real Alt+F4 and
// the window manager's close under Openbox.
#pragma once

#include "platform/win/window/Application.h"
#include "platform/win/window/WinUser.h"

#include "tests/support/Mouse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace ms::test {

enum class WayOut { Button, Esc, AltF4, WindowClose };

inline const char* NameOf(WayOut way) {
    switch (way) {
    case WayOut::Button:
        return "its button";
    case WayOut::Esc:
        return "Esc";
    case WayOut::AltF4:
        return "Alt+F4";
    case WayOut::WindowClose:
        return "the window manager's close";
    }
    return "";
}

// Leaves the top-level window `window` by `way`; `button` is the id of the button clicked for
// WayOut::Button. The window takes what follows from its own loop.
inline void LeaveBy(HWND window, WayOut way, int button = 0) {
    QWidget* top = WidgetOf(window);
    if (!top)
        return;
    // Keys go to the control with the keyboard, the window's until a key closes it.
    const auto key = [top](QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods) {
        const HWND has = GetFocus();
        QWidget* focus = has ? WidgetOf(has) : nullptr;
        if (!focus)
            focus = top;
        QKeyEvent e(type, k, mods);
        QApplication::sendEvent(focus, &e);
    };
    switch (way) {
    case WayOut::Button:
        if (QWidget* b = WidgetOf(GetDlgItem(window, button))) {
            const QPoint at(b->width() / 2, b->height() / 2);
            SendMouse(b, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            SendMouse(b, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        }
        break;
    case WayOut::Esc:
        key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        key(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        break;
    case WayOut::AltF4:
        // As a keyboard sends them: Alt down, F4 down and up, Alt up.
        key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        key(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
        key(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier);
        key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        break;
    case WayOut::WindowClose:
        // The platform window's close: the close event a window manager's request brings.
        if (QWindow* w = top->windowHandle())
            w->close();
        break;
    }
}

} // namespace ms::test
