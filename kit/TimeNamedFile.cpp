#include "kit/TimeNamedFile.h"

#include "platform/win/core/Files.h"
#include "platform/win/core/Format.h"
#include "platform/win/core/Handle.h"

namespace {

// No second holds this many captures; a folder that answers every name as taken is broken.
constexpr int kMostNamesOfASecond = 10000;

bool AnythingNamed(const std::u16string& path) {
    return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool ClaimTimeNamedFile(std::u16string& path, std::u16string_view folder, const SYSTEMTIME& time,
                        std::u16string_view extension, std::u16string_view companion) {
    const std::u16string stem =
        ms::Format(u"%s/%4d%02d%02d%02d%02d%02d", std::u16string(folder), time.wYear, time.wMonth,
                   time.wDay, time.wHour, time.wMinute, time.wSecond);
    for (int n = 1; n <= kMostNamesOfASecond; ++n) {
        path = stem;
        if (n > 1)
            path += ms::Format(u"_%d", n);
        path += extension;
        if (path.size() + companion.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        // Looked at first, so that a folder of the name counts as taken (the exclusive create
        // refuses it as "access denied") and a failure below keeps the system's reason.
        if (AnythingNamed(path) ||
            (!companion.empty() && AnythingNamed(path + std::u16string(companion))))
            continue;
        HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        // Taken meanwhile, or a link to nothing; anything else ends the search.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}
