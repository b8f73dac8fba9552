// ZIP packages are built and read by libOfficeIO.so (OfficeIO.h), loaded on the first call;
// without it there is no package, as when libzip fails.
#include "platform/services/Zip.h"

#include "platform/services/OfficeIO.h"

namespace ms {

std::optional<std::string> BuildZip(const std::vector<ZipEntry>& entries) {
    const office::Entries* library = office::Library();
    return library ? library->buildZip(entries) : std::nullopt;
}

std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name,
                                        size_t maxBytes) {
    const office::Entries* library = office::Library();
    return library ? library->readZipEntry(path, name, maxBytes) : std::nullopt;
}

std::vector<std::string> ListZip(const std::string& path) {
    const office::Entries* library = office::Library();
    return library ? library->listZip(path) : std::vector<std::string>();
}

} // namespace ms
