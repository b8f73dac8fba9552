// Help pages, web pages and folders opened on the desktop for a main window, with a failure
// said in one box that names what was to be opened and why it was not: it does not exist, no
// program to open it could be started (xdg-open missing or not runnable), the desktop has no
// program for it, or that program failed. The last two show only once xdg-open ends, a moment
// after the command: its end is awaited off the UI thread and posted to the window as
// WM_APP_OPEN_FAILED, which the window hands to OpenFailed(). Nothing waits for the opener, and
// an opener still running a few seconds after its start counts as having opened the target.
// UI thread only.
#pragma once

#include "platform/win/window/WinUser.h"

#include <chrono>
#include <deque>
#include <functional>
#include <string>

// Posted to the window that opened something when the desktop's opener ended with an error:
// wParam its exit status, lParam the open it belongs to.
#define WM_APP_OPEN_FAILED (WM_APP + 20)

namespace ms::ui {

class DesktopOpener {
public:
    // How long after its start an opener's failing end is still said.
    static constexpr std::chrono::seconds kWatch{10};

    // Opens `target` (a file, a folder or an address) with `verb` ("open", "explore") for
    // `window`; a target that is missing or an opener that cannot start is said at once, unless
    // `fallback` (when given) starts another program for it. True when the opener or the
    // fallback started.
    bool Open(HWND window, LPCWSTR verb, const std::u16string& target,
              const std::function<bool()>& fallback = {});
    // The window's handler of WM_APP_OPEN_FAILED: says that failure.
    void OpenFailed(WPARAM status, LPARAM open);

private:
    struct Started {
        LPARAM open;
        std::u16string target;
    };
    // The latest opens, for the name in a failure that comes after the command; a failure can
    // come only within kWatch, so a few suffice.
    std::deque<Started> m_started;
    LPARAM m_nextOpen = 1;
};

} // namespace ms::ui
