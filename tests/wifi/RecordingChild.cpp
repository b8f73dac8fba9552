// Wavenor as the program runs (its application object from the framework's main, so the
// termination signals are taken as the program takes them), recording from its start: once the
// main window runs it presses Preview and then starts a recording without a time limit through
// the Recorder Setting, as an operator would. The camera is the one the environment names. It
// records until something ends it from outside (a test kills it or sends it a signal).
// With MS_CHILD_PHOTO_MEASURE naming a picture it opens that picture in the Photo Measure window
// instead, and once the window runs it writes the file MS_CHILD_READY names; the window stays
// until something ends the program.
#include "wifi/WifiMicroscopeApp.h"
#include "wifi/WifiMicroscopeDlg.h"

#include "platform/win/core/WString.h"
#include "platform/win/window/Framework.h"
#include "platform/win/window/TestSeams.h"
#include "res/WavenorResource.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <fstream>

CWifiMicroscopeApp theApp;

namespace {

// Runs the events until `window` is no longer in its modal loop, as the program's own loop
// would.
void RunWhileModal(HWND window) {
    QEventLoop loop;
    QTimer ended;
    QObject::connect(&ended, &QTimer::timeout, &loop, [&loop, window] {
        if (!IsWindow(window) || !ms::InModalLoop(window))
            loop.quit();
    });
    ended.start(20);
    loop.exec();
}

void OpenPhotoMeasure(HWND main, const char* picture) {
    ms::test::AnswerDialog(IDD_WIFI_PHOTO_MEASURE, [](HWND measure) {
        if (const char* ready = std::getenv("MS_CHILD_READY"))
            std::ofstream(ready) << "open\n";
        RunWhileModal(measure);
    });
    auto* dlg = dynamic_cast<CWifiMicroscopeDlg*>(CWnd::FromHandlePermanent(main));
    ms::CopyBounded(dlg->m_selectedPath, MAX_PATH, ms::FromUtf8(picture));
    PostMessage(main, WM_APP_SHOW_PICTURE, 0, 0);
}

void RecordWithoutALimit(HWND dialog) {
    CheckDlgButton(dialog, IDC_WR_TIME_LIMIT_ON, BST_UNCHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_WR_TIME_LIMIT_ON, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WR_TIME_LIMIT_ON)));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

[[maybe_unused]] const bool g_recordOnceStarted = [] {
    ms::test::AnswerDialog(IDD_WAVENOR_MAIN, [](HWND main) {
        if (const char* picture = std::getenv("MS_CHILD_PHOTO_MEASURE")) {
            OpenPhotoMeasure(main, picture);
        } else {
            SendMessage(main, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_PREVIEW)));
            ms::test::AnswerDialog(IDD_WIFI_RECORDER_SETTING, RecordWithoutALimit);
            PostMessage(main, WM_KEYDOWN, VK_F3, 0);
        }
        // The window goes on as the program's, until its own loop ends.
        RunWhileModal(main);
    });
    return true;
}();

} // namespace
