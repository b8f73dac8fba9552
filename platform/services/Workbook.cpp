// Workbooks are read and written by libOfficeIO.so (OfficeIO.h), loaded on the first call.
#include "platform/services/Workbook.h"

#include "platform/services/OfficeIO.h"
#include "platform/win/core/Files.h"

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
        return false;
    }
    return library->writeWorkbook(book, NativePath(path), error);
}

} // namespace ms::xlsx
