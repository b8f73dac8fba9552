// The workbook model of Workbook.h: sheets of text cells. No file format here, so both the
// programs (platform_services) and libOfficeIO.so, whose reader fills the model, compile it.
#include "platform/services/Workbook.h"

#include "platform/win/core/WString.h"

namespace ms::xlsx {

int Sheet::UsedRows() const {
    for (int r = int(rows.size()); r > 0; --r)
        for (const auto& v : rows[size_t(r - 1)])
            if (!v.empty())
                return r;
    return 0;
}

int Sheet::UsedColumns() const {
    int used = 0;
    for (const auto& row : rows)
        for (int c = int(row.size()); c > used; --c)
            if (!row[size_t(c - 1)].empty()) {
                used = c;
                break;
            }
    return used;
}

const std::u16string& Sheet::Cell(int row, int column) const {
    static const std::u16string empty;
    if (row < 0 || size_t(row) >= rows.size() || column < 0 ||
        size_t(column) >= rows[size_t(row)].size())
        return empty;
    return rows[size_t(row)][size_t(column)];
}

void Sheet::SetCell(int row, int column, std::u16string value) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        return;
    if (size_t(row) >= rows.size())
        rows.resize(size_t(row) + 1);
    auto& r = rows[size_t(row)];
    if (size_t(column) >= r.size())
        r.resize(size_t(column) + 1);
    r[size_t(column)] = std::move(value);
}

Sheet* Workbook::Find(std::u16string_view name) {
    for (auto& s : sheets)
        if (SameNoCase(s.name, name))
            return &s;
    return nullptr;
}

} // namespace ms::xlsx
