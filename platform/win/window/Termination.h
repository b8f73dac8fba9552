// Ending the program from outside as the operator ends it. SIGTERM (a logout, a shutdown,
// `kill`), SIGINT (Ctrl+C in the terminal that started it) and SIGHUP (that terminal gone)
// close the program's main window the way its close box does, on the UI thread, so whatever a
// close finishes (a recording closed and listed, settings written) is finished.
//
// The handler itself only writes the signal's number into a pipe; the UI thread reads it
// (QSocketNotifier) and does the work between two messages. What stands above the main window
// goes first, innermost first: an open popup menu is closed, a message box or file dialog is
// cancelled, and a modal dialog is closed as its own close box closes it (a question that close
// asks is cancelled in turn; a dialog still there a second after it was asked ends its modal
// loop with IDCANCEL), so that nothing is left waiting for an answer. Then, once no window
// procedure runs (a handler waiting in a loop of its own gets two seconds to return), the main
// window gets the close box's WM_SYSCOMMAND SC_CLOSE. A signal that arrives while that close
// runs only closes modal windows the close itself opened: the main window is asked once per
// close, and a close it refused can be asked for again by the next signal. Without a main window
// (before it exists, after it went) the application's loop is ended with WM_QUIT.
#pragma once

#include "platform/win/window/WinUser.h"

#include <functional>

namespace ms {

// Installs the handlers of SIGTERM, SIGINT and SIGHUP; `mainWindow` names the window they
// close (null: none yet, or no more). Once per process; a later call only changes the window.
// UI thread, after EnsureApplication.
void CloseOnTerminationSignals(std::function<HWND()> mainWindow);

// Termination signals the UI thread has taken so far (a test waits for its own).
int TerminationSignalsTaken();

// True while a signal's close runs: from the signal taken until the main window's close it asks
// for has returned and the steps of any signal taken meanwhile have ended, the windows above the
// main one being closed first. What closing one of those would start again (a camera), the close
// that follows would only stop. The closer belongs to the process: a test starts each case once
// this is false, so that no step of the case before is still queued. UI thread.
bool TerminationCloseUnderWay();

// The toolkit ends the process by itself when its display goes away: Qt calls exit() from its
// event loop once the connection to the X server breaks. No window is closed then and the
// application's loop never returns, while exit() destroys the static objects that other
// threads (a capture that paints) may still be using. `stop` runs first at an exit() on the UI
// thread, before any static object is destroyed: it ends what other threads do and finishes
// what must reach the disk. The display may be gone, so it shows nothing and waits for no
// message. Null: nothing to stop (a window's close did it). An exit() on another thread runs
// nothing. UI thread.
void StopAtExit(std::function<void()> stop);

} // namespace ms
