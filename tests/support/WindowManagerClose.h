// The window manager's close of a top-level window for the `wm` tests, asked as a task bar
// asks it (_NET_CLOSE_WINDOW to the root window): the window manager closes the window as its
// title bar's close button does, with WM_DELETE_WINDOW to the program.
#pragma once

class QWidget;

namespace ms::test {

// False when the X server could not be reached or the window has no X window.
bool AskWindowManagerToClose(const QWidget* window);

} // namespace ms::test
