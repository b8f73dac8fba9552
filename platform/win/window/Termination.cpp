#include "platform/win/window/Termination.h"

#include "platform/win/internal/window/WindowInternal.h"
#include "platform/win/window/Framework.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace ms {

namespace {

using SignalClock = std::chrono::steady_clock;

// How long a modal window asked to close may take before its loop is ended for it, and how
// often the close looks again meanwhile.
constexpr auto kModalCloseGrace = std::chrono::seconds(1);
constexpr int kCloseStepMs = 20;

int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signo) {
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    // A full pipe already holds a request: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

struct TerminationCloser {
    std::function<HWND()> mainWindow;
    std::unique_ptr<QSocketNotifier> notifier;
    int taken = 0;
    bool stepping = false;    // a close is under way (its steps run)
    bool closingMain = false; // the main window's close handler runs
    HWND asked = nullptr;     // the modal window last asked to close
    SignalClock::time_point askedAt{};

    void Take() {
        char buf[64];
        ssize_t n = 0;
        while ((n = ::read(g_signalPipe[0], buf, sizeof buf)) > 0)
            taken += static_cast<int>(n);
        if (!stepping) {
            stepping = true;
            Step();
        }
    }

    // One step of the close: the innermost modal window above the main one, else the main one.
    void Step() {
        const HWND main = mainWindow ? mainWindow() : nullptr;
        const HWND top = CurrentModalWindow();
        if (top && top != main && IsWindow(top)) {
            if (top != asked) {
                asked = top;
                askedAt = SignalClock::now();
                SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (SignalClock::now() - askedAt >= kModalCloseGrace && InModalLoop(top)) {
                EndModalLoop(top, IDCANCEL);
            }
            QTimer::singleShot(kCloseStepMs, notifier.get(), [this] { Step(); });
            return;
        }
        asked = nullptr;
        stepping = false;
        if (closingMain)
            return; // the close that runs finishes by itself
        if (!main || !IsWindow(main)) {
            PostQuitMessage(0);
            return;
        }
        closingMain = true;
        SendMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        closingMain = false;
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

} // namespace ms
