// Wavenor as the program runs (its application object from the framework's main, so the
// termination signals are taken as the program takes them), recording from its start: once the
// main window runs it presses Preview and then starts a recording without a time limit through
// the Recorder Setting, as an operator would. The camera is the one the environment names. It
// records until something ends it from outside (a test kills it or sends it a signal).
#include "wifi/WifiMicroscopeApp.h"

#include "platform/win/window/Framework.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include <QEventLoop>
#include <QTimer>

CWifiMicroscopeApp theApp;

namespace {

void RecordWithoutALimit(HWND dialog) {
    CheckDlgButton(dialog, IDC_WR_TIME_LIMIT_ON, BST_UNCHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WR_TIME_LIMIT_ON, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WR_TIME_LIMIT_ON)));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

[[maybe_unused]] const bool g_recordOnceStarted = [] {
    ms::test::AnswerDialog(IDD_WAVENOR_MAIN, [](HWND main) {
        SendMessage(main, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_PREVIEW)));
        ms::test::AnswerDialog(IDD_WIFI_RECORDER_SETTING, RecordWithoutALimit);
        PostMessage(main, WM_KEYDOWN, VK_F3, 0);
        // The window goes on as the program's, until its own loop ends.
        QEventLoop loop;
        QTimer ended;
        QObject::connect(&ended, &QTimer::timeout, &loop, [&loop, main] {
            if (!IsWindow(main) || !ms::InModalLoop(main))
                loop.quit();
        });
        ended.start(20);
        loop.exec();
    });
    return true;
}();

} // namespace
