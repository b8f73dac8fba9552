// A program's start and normal close, for a leak-checked run among the tests: the program's own
// application object runs from the framework's main, as in the program; once its main window's
// modal loop runs (the start done), the window is closed as the operator closes it, and the
// program ends as it ends. Under LeakSanitizer, whatever it left allocated is reported at exit
// and fails the run (scripts/lsan.supp names what system libraries keep).
// Built once per program: MS_APP_HEADER (its application object's header), MS_APP_CLASS,
// MS_APP_RESOURCES (its resource header) and MS_MAIN_TEMPLATE (its main window's template).
#include MS_APP_HEADER
#include MS_APP_RESOURCES

#include "platform/win/window/TestSeams.h"

MS_APP_CLASS theApp;

namespace {

[[maybe_unused]] const bool g_closeOnceStarted = [] {
    ms::test::AnswerDialog(MS_MAIN_TEMPLATE, [](HWND main) { SendMessage(main, WM_CLOSE, 0, 0); });
    return true;
}();

} // namespace
