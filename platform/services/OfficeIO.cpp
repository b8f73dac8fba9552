// libOfficeIO.so's entry point: the table of its functions (OfficeIO.h). Everything else in the
// library is hidden.
#include "platform/services/OfficeIO.h"

extern "C" __attribute__((visibility("default"))) const ms::office::Entries* OfficeIOEntries() {
    using namespace ms::office;
    static const Entries entries{&BuildZip, &ReadZipEntry, &ListZip, &ReadWorkbook, &WriteWorkbook};
    return &entries;
}
