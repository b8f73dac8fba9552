// Workbooks are read and written by libOfficeIO.so (OfficeIO.h), loaded on the first call.
#include "platform/services/Workbook.h"

#include "platform/services/OfficeIO.h"
#include "platform/win/core/Files.h"

#include <cerrno>

namespace ms::xlsx {

std::optional<Workbook> Read(const std::u16string& path, std::u16string& error) {
    const office::Entries* library = office::Library();
    if (!library) {
        error = u"The workbook cannot be read. " + office::Missing();
        return std::nullopt;
    }
    return library->readWorkbook(NativePath(path), error);
}

bool Write(const Workbook& book, const std::u16string& path, std::u16string& error) {
    const office::Entries* library = office::Library();
    if (!library) {
        error = u"The workbook cannot be written. " + office::Missing();
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    errno = 0;
    if (library->writeWorkbook(book, NativePath(path), error))
        return true;
    // The library leaves the system's reason in errno where a file call failed.
    if (errno)
        SetLastErrorFromErrno(errno);
    else
        SetLastError(ERROR_INVALID_DATA);
    return false;
}

} // namespace ms::xlsx
