#include "kit/DesktopOpener.h"

#include "kit/LangText.h"

#include "platform/mfc/AfxWin.h"
#include "platform/services/Shell.h"
#include "platform/win/core/WString.h"

#include <string>

namespace {

constexpr std::size_t kKeptOpens = 16;

// xdg-open's exit statuses: the target does not exist (2), no program for it (3).
constexpr int kOpenerTargetMissing = 2;
constexpr int kOpenerNoProgram = 3;
// A program the child could not execute, as a shell reports it.
constexpr int kOpenerNotRunnable = 127;

std::u16string Reason(int error, int status) {
    if (error == SE_ERR_FNF || (!error && status == kOpenerTargetMissing))
        return LangString(u"OpenNotFound", u"It does not exist.");
    if (error || status == kOpenerNotRunnable)
        return LangString(u"OpenNoOpener",
                          u"No program could be started to open it: the desktop's opener "
                          u"(xdg-open) is missing or cannot run.");
    if (status == kOpenerNoProgram)
        return LangString(u"OpenNoProgram", u"The desktop has no program set up to open it.");
    return LangStringWith(u"OpenProgramFailed",
                          u"The desktop could not open it; its opener (xdg-open) ended with the "
                          u"error code %1.",
                          ms::FromUtf8(std::to_string(status)));
}

// The box's text for `target` and a ShellExecute error (SE_ERR_...) or, with `error` 0, the
// opener's exit status.
std::u16string FailureText(const std::u16string& target, int error, int status) {
    std::u16string text = LangString(u"OpenFail", u"Can not open");
    if (!target.empty())
        text += u"\n" + target;
    return text + u"\n\n" + Reason(error, status);
}

} // namespace

namespace ms::ui {

bool DesktopOpener::Open(HWND window, LPCWSTR verb, const std::u16string& target,
                         const std::function<bool()>& fallback) {
    const LPARAM open = m_nextOpen++;
    const OpenWatch watch{window, WM_APP_OPEN_FAILED, open, kWatch};
    const auto result = reinterpret_cast<ULONG_PTR>(ShellOpenWatched(verb, target.c_str(), watch));
    if (result <= 32) {
        if (fallback && fallback())
            return true;
        AfxMessageBox(FailureText(target, static_cast<int>(result), 0).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_started.push_back({open, target});
    if (m_started.size() > kKeptOpens)
        m_started.pop_front();
    return true;
}

void DesktopOpener::OpenFailed(WPARAM status, LPARAM open) {
    std::u16string target;
    for (const Started& s : m_started)
        if (s.open == open)
            target = s.target;
    AfxMessageBox(FailureText(target, 0, static_cast<int>(status)).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace ms::ui
