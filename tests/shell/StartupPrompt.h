// The main window's calibration reminder in tests: it comes on a timer a moment after the window
// opens, so a fixture that answers it waits until it came and went; on a slow machine it would
// otherwise stand in front of the first command a test gives (an F3 taken by the reminder's loop
// started no recording).
#pragma once

#include "kit/RegistrySettings.h"
#include "shell/MicroscopeDlg.h"

#include "platform/win/window/Framework.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"

#include "tests/support/Pump.h"

#include <algorithm>
#include <cstddef>

namespace mstest {

// Creates `dlg` modeless as the main window, its reminder answered with Cancel, and returns once
// the reminder's timer ran and the reminder, when the settings show one, was shown and closed.
// False when the window could not be made or the reminder never came (the timers must run on
// the real clock).
inline bool CreateMainWindowPastItsPrompt(CMicroscopeDlg& dlg) {
    const std::size_t before = ms::test::ShownLog().size();
    ms::test::PressInDialog(IDD_CALIBRATE_PROMPT, IDCANCEL);
    if (!dlg.Create(IDD_MAIN))
        return false;
    const bool past = ms::test::PumpUntil([&] {
        if (ms::test::TimerAlive(dlg.m_hWnd, TIMER_STARTUP_PROMPT) || ms::CurrentModalWindow())
            return false;
        if (g_showCalibPrompt != 1)
            return true;
        const auto& log = ms::test::ShownLog();
        return std::any_of(log.begin() + static_cast<std::ptrdiff_t>(std::min(before, log.size())),
                           log.end(), [](const ms::test::Shown& s) {
                               return s.kind == ms::test::Shown::Dialog &&
                                      s.templateId == IDD_CALIBRATE_PROMPT;
                           });
    });
    // The focus back on the main window, the reminder's window gone.
    ms::test::Pump(6);
    return past;
}

} // namespace mstest
