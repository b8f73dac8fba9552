// The office file formats in a library of their own, libOfficeIO.so beside the program: ZIP
// packages over libzip, workbooks written with libxlsxwriter and read with libzip and expat.
// Zip.h's and Workbook.h's functions forward to it and load it on their first call, so the
// programs start without those libraries and the ones they bring (libcrypto, libbz2,
// libminizip). Both sides are built together, so the entries take our C++ types.
#pragma once

#include "platform/services/Workbook.h"
#include "platform/services/Zip.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ms::office {

// What the library does; paths are native (UTF-8). Each entry answers as the function of
// Zip.h or Workbook.h of its name.
struct Entries {
    std::optional<std::string> (*buildZip)(const std::vector<ZipEntry>& entries);
    std::optional<std::string> (*readZipEntry)(const std::string& path, const std::string& name,
                                               size_t maxBytes);
    std::vector<std::string> (*listZip)(const std::string& path);
    std::optional<xlsx::Workbook> (*readWorkbook)(const std::string& path, std::u16string& error);
    bool (*writeWorkbook)(const xlsx::Workbook& book, const std::string& path,
                          std::u16string& error);
};

// The loaded library's entries, or null when it cannot be loaded (then `Missing` says so).
// Loaded once, on the first call from any thread, from the program folder, else from where the
// build put it; it stays loaded.
const Entries* Library();
// "The library <path> cannot be loaded.", naming where the program looks for it.
std::u16string Missing();

// The library's own functions, behind its entries (defined in the library only).
std::optional<std::string> BuildZip(const std::vector<ZipEntry>& entries);
std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name,
                                        size_t maxBytes = 64u << 20); // Zip.h's bound
std::vector<std::string> ListZip(const std::string& path);
std::optional<xlsx::Workbook> ReadWorkbook(const std::string& path, std::u16string& error);
// False leaves errno at the system's reason where a file call failed (a full disk), else at 0.
bool WriteWorkbook(const xlsx::Workbook& book, const std::string& path, std::u16string& error);

} // namespace ms::office

extern "C" {
// The library's one exported symbol: its table of entries.
typedef const ms::office::Entries* OfficeIOEntriesFunction();
}

inline constexpr char16_t kOfficeIOLibrary[] = u"OfficeIO.dll"; // libOfficeIO.so, see LoadLibraryW
inline constexpr char kOfficeIOEntries[] = "OfficeIOEntries";
