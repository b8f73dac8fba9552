#include "kit/DamagedSettings.h"

#include "platform/win/core/Registry.h"
#include "platform/win/window/WinUser.h"

std::u16string ms::ui::DamagedSettingsText(const std::u16string& file, const std::u16string& copy) {
    std::u16string text = u"The settings file\n" + file + u"\ncould not be read: it is damaged.\n";
    if (copy.empty())
        text += u"It could not be moved aside.\n";
    else
        text += u"It is kept as\n" + copy + u"\n";
    return text + u"The program starts with the default settings.";
}

void ms::ui::SayDamagedSettings(HWND owner, LPCWSTR caption) {
    const std::optional<RegistryDamage> damage = TakeRegistryDamage();
    if (!damage)
        return;
    MessageBox(owner, DamagedSettingsText(damage->file, damage->copy).c_str(), caption,
               MB_OK | MB_ICONEXCLAMATION);
}
