// The mail strip as the file commands' tests meet it: it closes itself once the mail is handed
// over to the desktop's mail program or its failure was said, and the one start of that
// program carries the file attached.
#pragma once

#include "platform/services/ServiceSeams.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"
#include "tests/support/Pump.h"

#include <algorithm>
#include <string>

namespace ms::test {

// Answers the next strip of template `templateId` by waiting until it closed itself or showed
// its message.
inline void AwaitMailStrip(UINT templateId) {
    AnswerDialog(templateId, [](HWND h) {
        PumpUntil([&] {
            const auto& shown = ShownLog();
            return !IsWindow(h) || std::any_of(shown.begin(), shown.end(), [](const Shown& s) {
                return s.kind == Shown::MessageBox;
            });
        });
    });
}

// The file the one start of the mail composer attached; "(N starts)", "(another program)" or
// "(none)" otherwise.
inline std::string MailAttachment() {
    const auto& launches = Launches();
    if (launches.size() != 1)
        return "(" + std::to_string(launches.size()) + " starts)";
    const auto& argv = launches[0].argv;
    if (argv.empty() || argv[0] != u"xdg-email")
        return "(another program)";
    const auto attach = std::find(argv.begin(), argv.end(), u"--attach");
    if (attach == argv.end() || attach + 1 == argv.end())
        return "(none)";
    return ms::ToUtf8(*(attach + 1));
}

} // namespace ms::test
