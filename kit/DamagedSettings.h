// The start's word on a damaged settings file: the file could not be read, so it was kept aside
// under another name and the program goes on with its default settings. Said once, in a
// message box, because an operator who finds every setting gone deserves to know why and where
// the old file went.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

namespace ms::ui {

// The message for a damaged settings file `file` kept as `copy` (empty: it could not be moved
// aside).
std::u16string DamagedSettingsText(const std::u16string& file, const std::u16string& copy);
// Reads the settings now if nothing has yet and, when the file was found damaged since the
// last call, says so in a message box with `caption` over `owner` (may be null). UI thread.
void SayDamagedSettings(HWND owner, LPCWSTR caption);

} // namespace ms::ui
