// Tessary as the program runs (its application object from the framework's main, so the
// termination signals are taken as the program takes them), recording from the camera the
// environment gives (MS_SYNTHETIC_CAMERA=1: the built-in one): once the main window runs and
// its camera delivers, it starts a recording without a time limit through the Recorder Setting,
// as an operator would. It records until something ends it from outside (a test kills it or
// sends it a signal). SIGUSR1 ends it as Qt ends a program whose display went away: exit() on
// the UI thread, from its event loop, with every window still open; it ends with 1 then, or
// with 2 when exit() began to destroy static objects while the capture still ran.
#include "shell/MicroscopeApp.h"

#include "capture/AviRecorder.h"
#include "capture/CaptureWnd.h"

#include "platform/win/window/Framework.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdlib>

CMicroscopeApp theApp;

namespace {

volatile std::sig_atomic_t g_displayGone = 0;

void RecordWithoutALimit(HWND dialog) {
    CheckDlgButton(dialog, IDC_RS_TIME_LIMIT_ON, BST_UNCHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_RS_TIME_LIMIT_ON, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_RS_TIME_LIMIT_ON)));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

[[maybe_unused]] const bool g_recordOnceStarted = [] {
    ms::test::PressInDialog(IDD_CALIBRATE_PROMPT, IDCANCEL);
    ms::test::AnswerDialog(IDD_MAIN, [](HWND main) {
        ms::test::AnswerDialog(IDD_RECORDER_SETTING, RecordWithoutALimit);
        // The window goes on as the program's, until its own loop ends; the recording starts
        // once the camera runs.
        QEventLoop loop;
        QTimer poll;
        bool asked = false;
        std::signal(SIGUSR1, [](int) { g_displayGone = 1; });
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (g_displayGone) {
                // The first of exit()'s handlers, before any static object goes: the capture
                // must have stopped and the recording closed by then, or the child ends with 2.
                std::atexit([] {
                    if (g_captureWnd.IsRunning() || g_recording.load() != 0)
                        std::_Exit(2);
                });
                std::exit(1);
            }
            if (!IsWindow(main) || !ms::InModalLoop(main)) {
                loop.quit();
            } else if (!asked && g_captureWnd.IsRunning()) {
                asked = true;
                PostMessage(main, WM_KEYDOWN, VK_F3, 0);
            }
        });
        poll.start(20);
        loop.exec();
    });
    return true;
}();

} // namespace
