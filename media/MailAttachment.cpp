#include "media/MailAttachment.h"

#include "kit/FailureTexts.h"
#include "kit/LangText.h"

#include "platform/mfc/AfxWin.h"
#include "platform/services/Mail.h"
#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The framework's prompt for a mail that could not be sent, and its help id.
constexpr UINT kFailedMapiSend = 61842;
constexpr const WCHAR* kFailedMapiSendText = u"Failed to send mail message.";

// Why MAPISendMail's `result` sent nothing, for the operator: the attachment `path` that is not
// there, or why no mail program started.
std::u16string MailFailureReason(ULONG result, const std::u16string& path) {
    if (result == MAPI_E_ATTACHMENT_NOT_FOUND)
        return ms::ui::FailureText(path, {LangString(u"OpenNotFound", u"It does not exist.")});
    using Kind = ms::MailFailure::Kind;
    const ms::MailFailure failure = ms::LastMailFailure();
    switch (failure.kind) {
    case Kind::NotStarted:
        return ms::ui::FailureText(
            LangString(u"MailNoComposer",
                       u"No mail program could be started: the desktop's mail composer "
                       u"(xdg-email) is missing or cannot run."),
            {failure.reason});
    case Kind::NoMailProgram:
        return LangString(u"MailNoProgram", u"The desktop has no mail program set up.");
    case Kind::ComposerFailed:
        return LangStringWith(u"MailComposerFailed",
                              u"No mail program started; the desktop's mail composer (xdg-email) "
                              u"ended with the error code %1.",
                              ms::FromUtf8(std::to_string(failure.status)));
    case Kind::None:
        break;
    }
    return {};
}

} // namespace

void DeleteJpgFiles(LPCWSTR folder) {
    if (!folder || !*folder)
        return;
    const std::u16string dir = folder;
    WIN32_FIND_DATA found{};
    HANDLE h = FindFirstFile((dir + u"/*.jpg").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // Collected first: deleting while the search runs could skip entries.
    std::vector<std::u16string> files;
    do {
        const std::u16string name = found.cFileName;
        if (name != u"." && name != u".." && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(dir + u"/" + name);
    } while (FindNextFile(h, &found));
    FindClose(h);
    for (const std::u16string& file : files)
        DeleteFile(file.c_str());
}

namespace ms {

namespace {

// The private folder, removed with the copies in it when the program ends: the mail program
// reads an attachment when its composer opens or the mail is sent, and nothing of a copy is
// left behind once the program is gone.
class MailFolder {
public:
    MailFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp"));
        pattern += "/mail-attachments-XXXXXX";
        // mkdtemp makes a new folder with mode 0700: nobody else can place or swap files there.
        if (::mkdtemp(pattern.data()))
            path = FromUtf8(pattern);
    }
    ~MailFolder() {
        if (path.empty())
            return;
        DeleteJpgFiles(path.c_str());
        RemoveDirectory(path.c_str());
    }
    MailFolder(const MailFolder&) = delete;
    MailFolder& operator=(const MailFolder&) = delete;

    std::u16string path;
};

} // namespace

std::u16string MailAttachmentDir() {
    static const MailFolder folder;
    return folder.path;
}

bool SendMailAttachment(HWND dialog, const std::u16string& path, const std::u16string& name,
                        const std::u16string& subject, LPCWSTR caption) {
    std::string pathText = ToUtf8(path);
    std::string nameText = ToUtf8(name);
    std::string subjectText = ToUtf8(subject);
    MapiFileDesc file;
    file.lpszPathName = pathText.data();
    file.lpszFileName = nameText.data();
    MapiMessage message;
    message.lpszSubject = subjectText.data();
    message.nFileCount = 1;
    message.lpFiles = &file;
    const ULONG result = MAPISendMail(0, reinterpret_cast<ULONG_PTR>(dialog), &message,
                                      MAPI_LOGON_UI | MAPI_DIALOG, 0);
    // A failed logon started no mail program either: it is a failure, not a completed send.
    if (result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT) {
        if (result == SUCCESS_SUCCESS) {
            WCHAR text[256];
            GetLangText(u"SEND_CAMPLETE", text, 256, u"Send Completed");
            MessageBox(dialog, text, caption, MB_ICONEXCLAMATION);
        }
        PostMessage(dialog, WM_CLOSE, 0, 0);
        return true;
    }
    AfxMessageBox(ui::FailureText(kFailedMapiSendText, {MailFailureReason(result, path)}).c_str(),
                  MB_OK, kFailedMapiSend);
    return false;
}

} // namespace ms
