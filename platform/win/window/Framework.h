// What the application framework (platform/mfc) plugs into the window layer: its
// pre-translation walk, a hook that sees a window right after its object exists (before
// WM_NCCREATE, so that the framework can subclass it as it is born), and modal loops.
#pragma once

#include "platform/win/window/WinUser.h"

#include <functional>

namespace ms {

// Called for every queued message before translation and dispatch; TRUE swallows it.
// `stop` is the window that runs the innermost modal loop (null: none runs).
using PreTranslateHook = BOOL (*)(MSG* msg, HWND stop);
void SetPreTranslateHook(PreTranslateHook hook);

// The next window created on this thread is passed to `hook` once, as soon as its handle is
// valid and before any message reaches it.
void SetCreateHook(std::function<void(HWND)> hook);

// A shape in progress holds the pointer: it captures the mouse and confines the cursor to its
// picture (SetCapture and ClipCursor). While a modal window stands, the modal window takes the
// mouse: the hold is freed without a word to the holder (GetCapture() answers null, the clip is
// the screen) and comes back once the window closes, if the shape still waits: not when the
// holder let go meanwhile (ClipCursor(nullptr), or ReleaseCapture() with nothing captured) or
// went. What the modal window's own windows held meanwhile ends with it. Every way a modal
// window opens (a message box, a dialog box, a common dialog) holds one of these from before
// the owner is disabled (disabling the holder would end its capture) until the window and its
// children are gone.
class PointerFreedForModal {
public:
    PointerFreedForModal();
    ~PointerFreedForModal();
    PointerFreedForModal(const PointerFreedForModal&) = delete;
    PointerFreedForModal& operator=(const PointerFreedForModal&) = delete;
};

// Runs a nested event loop until EndModalLoop(hwnd) (or WM_QUIT). While it runs, the
// pre-translation walk stops at hwnd; the dialog that runs it frees the held pointer around it
// (PointerFreedForModal).
// Returns the value given to EndModalLoop, or -1 when WM_QUIT ended it.
INT_PTR RunModalLoop(HWND hwnd);
// Ends the innermost loop run for hwnd; harmless when none runs (the next RunModalLoop for
// hwnd then returns at once, as EndDialog inside WM_INITDIALOG does).
void EndModalLoop(HWND hwnd, INT_PTR result);
bool InModalLoop(HWND hwnd);
// EndModalLoop ran for hwnd before its loop started (EndDialog inside WM_INITDIALOG).
bool ModalEndPending(HWND hwnd);
// Shows `dialog`, made for a modal loop over its owner (already disabled by the caller), and
// runs the loop until EndDialog (through the tests' seam, RunModalDialog). The toolkit is told
// of the modality before the dialog is mapped: a window it blocks (its owner chain) takes no
// input, and activating one, by a click or by a window manager, hands the activation to the
// dialog, as a disabled owner does on Windows; the window manager sees a modal dialog.
INT_PTR RunDialogModally(HWND dialog, UINT templateId);
// The window that runs the innermost modal loop, or null.
HWND CurrentModalWindow();
// Gives the top-level window `top` its focus back, as on its activation: to the control that
// had it last (when it still lives there, shown and enabled), else to the window itself. A
// modal dialog's end calls it for the owner, so that the owner's focus does not depend on
// when, or whether, the window manager activates it again.
void GiveFocusBack(HWND top);

// Runs `handler` at a thread's quiet points: on the UI thread each time its event loop is
// about to wait while no window procedure runs; on another thread each time it released its
// last DC from GetDC (the end of a frame it painted). The handler runs on that thread and
// must only touch that thread's own state. Handlers stay for the program's life.
void AddIdleHandler(std::function<void()> handler);

// The exit code given to PostQuitMessage once WM_QUIT arrived; -1 before.
int QuitCode();
// Runs the application's event loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

} // namespace ms
