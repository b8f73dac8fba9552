#include "platform/win/window/Termination.h"

#include "platform/win/internal/window/WindowInternal.h"
#include "platform/win/window/Application.h"
#include "platform/win/window/Framework.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

namespace ms {

namespace {

using SignalClock = std::chrono::steady_clock;

// How long a modal window asked to close may take before its loop is ended for it, how long
// the main window's close waits for the handler that runs to return, and how often the close
// looks again meanwhile.
constexpr auto kModalCloseGrace = std::chrono::seconds(1);
constexpr auto kHandlerGrace = std::chrono::seconds(2);
constexpr int kCloseStepMs = 20;

int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signo) {
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    // A full pipe already holds a request: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

bool IsWindowOf(QWidget* widget, HWND hwnd) {
    QWidget* own = hwnd ? WidgetOf(hwnd) : nullptr;
    return own && own->window() == widget->window();
}

struct TerminationCloser {
    // Where a close stands. A signal taken while none is under way steps towards the main
    // window's close, which it asks for once nothing stands above the main window. A signal
    // taken while that close runs only closes what the close opened, also when its steps run on
    // after the close returned: the main window is asked once per close, and only a signal
    // taken after the close returned asks it again.
    enum class Phase {
        Idle,                // no close under way
        Stepping,            // a signal's steps run towards the main window's close
        MainClosing,         // the main window's close handler runs, no steps
        AboveMainClose,      // it runs, and so do the steps of a signal taken meanwhile
        AboveAfterMainClose, // those steps run on after the close returned
    };

    std::function<HWND()> mainWindow;
    std::unique_ptr<QSocketNotifier> notifier;
    int taken = 0;
    Phase phase = Phase::Idle;
    HWND asked = nullptr; // the modal window last asked to close
    SignalClock::time_point askedAt{};
    // When the close found nothing above the main window but a handler still running.
    std::optional<SignalClock::time_point> waitingSince;

    void Take() {
        char buf[64];
        ssize_t n = 0;
        while ((n = ::read(g_signalPipe[0], buf, sizeof buf)) > 0)
            taken += static_cast<int>(n);
        switch (phase) {
        case Phase::Idle:
            phase = Phase::Stepping;
            Step();
            break;
        case Phase::MainClosing:
            phase = Phase::AboveMainClose;
            Step();
            break;
        case Phase::AboveAfterMainClose:
            // Taken after the close that ran returned: a close of its own, carried on by the
            // steps of the signal taken during that close.
            phase = Phase::Stepping;
            break;
        case Phase::Stepping:
        case Phase::AboveMainClose:
            break; // the close under way is the one this signal asks for
        }
    }

    void Again() {
        QTimer::singleShot(kCloseStepMs, notifier.get(), [this] { Step(); });
    }

    // One step of the close: an open popup menu, a box or file dialog of Qt's own (a message
    // box, the file dialogs: they run loops of their own), the innermost modal window above
    // the main one; else the main one.
    void Step() {
        const HWND main = mainWindow ? mainWindow() : nullptr;
        const HWND top = CurrentModalWindow();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            Again();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && !IsWindowOf(modal, top) && !IsWindowOf(modal, main)) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            Again();
            return;
        }
        if (top && top != main && IsWindow(top)) {
            if (top != asked) {
                asked = top;
                askedAt = SignalClock::now();
                // Posted, as a click on its close box comes: a close that asks a question of
                // its own ("Are you sure to close?") waits for the answer in a loop of that
                // question, which the steps go on to cancel, instead of holding them up until
                // somebody answers.
                PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (SignalClock::now() - askedAt >= kModalCloseGrace && InModalLoop(top)) {
                EndModalLoop(top, IDCANCEL);
            }
            Again();
            return;
        }
        asked = nullptr;
        if (phase == Phase::AboveMainClose) {
            phase = Phase::MainClosing;
            return; // the close that runs is the one close this signal asked for
        }
        if (phase == Phase::AboveAfterMainClose) {
            phase = Phase::Idle;
            return; // the close that ran was the one close this signal asked for
        }
        // A handler that waits in a loop of its own (for a frame, a worker) finishes first, as
        // it would before a click on the close box is seen; one that does not return soon is
        // closed under.
        if (wnd::WindowProcedureDepth() > 0) {
            if (!waitingSince)
                waitingSince = SignalClock::now();
            if (SignalClock::now() - *waitingSince < kHandlerGrace) {
                Again();
                return;
            }
        }
        waitingSince.reset();
        if (!main || !IsWindow(main)) {
            phase = Phase::Idle;
            PostQuitMessage(0);
            return;
        }
        phase = Phase::MainClosing;
        SendMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        phase = phase == Phase::AboveMainClose ? Phase::AboveAfterMainClose : Phase::Idle;
    }
};

TerminationCloser* g_terminationCloser = nullptr;

} // namespace

void CloseOnTerminationSignals(std::function<HWND()> mainWindow) {
    wnd::AssertUiThread();
    if (g_terminationCloser) {
        g_terminationCloser->mainWindow = std::move(mainWindow);
        return;
    }
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Kept for the program's life: a signal may come at any time until it ends.
    g_terminationCloser = new TerminationCloser;
    g_terminationCloser->mainWindow = std::move(mainWindow);
    g_terminationCloser->notifier =
        std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(g_terminationCloser->notifier.get(), &QSocketNotifier::activated,
                     g_terminationCloser->notifier.get(), [] { g_terminationCloser->Take(); });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signo, &action, nullptr);
}

int TerminationSignalsTaken() {
    return g_terminationCloser ? g_terminationCloser->taken : 0;
}

bool TerminationCloseUnderWay() {
    return g_terminationCloser && g_terminationCloser->phase != TerminationCloser::Phase::Idle;
}

namespace {

// Held by the UI thread. An exit() on a thread destroys that thread's own objects before any
// static one, so the stop runs while every window, table and timer is still there.
struct ExitStop {
    std::function<void()> stop;
    ExitStop() = default;
    ExitStop(const ExitStop&) = delete;
    ExitStop& operator=(const ExitStop&) = delete;
    ~ExitStop() {
        if (std::function<void()> s = std::exchange(stop, nullptr))
            s();
    }
};

ExitStop& UiExitStop() {
    thread_local ExitStop stop;
    return stop;
}

} // namespace

void StopAtExit(std::function<void()> stop) {
    wnd::AssertUiThread();
    UiExitStop().stop = std::move(stop);
}

} // namespace ms
