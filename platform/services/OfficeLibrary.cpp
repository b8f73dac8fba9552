// Loading libOfficeIO.so for the forwarders of Zip.cpp and Workbook.cpp (OfficeIO.h).
#include "platform/services/OfficeIO.h"

#include "platform/win/core/Module.h"

namespace ms::office {

namespace {
#ifdef MS_OFFICEIO_BUILT
// Where the build put the library, for programs and tests run from the build tree.
constexpr LPCWSTR kOfficeIOBuilt = u"" MS_OFFICEIO_BUILT;
#else
constexpr LPCWSTR kOfficeIOBuilt = nullptr; // compiled to run without it
#endif
} // namespace

const Entries* Library() {
    // A function-local static: the first callers, from whichever threads, wait for one load.
    static const Entries* const entries = []() -> const Entries* {
        HMODULE library = ms::LoadOwnLibrary(kOfficeIOLibrary, kOfficeIOBuilt);
        if (!library)
            return nullptr;
        auto* table =
            reinterpret_cast<OfficeIOEntriesFunction*>(GetProcAddress(library, kOfficeIOEntries));
        if (!table) {
            FreeLibrary(library);
            return nullptr;
        }
        return table();
    }();
    return entries;
}

std::u16string Missing() {
    return u"The library " + LibraryPath(kOfficeIOLibrary) + u" cannot be loaded.";
}

} // namespace ms::office
