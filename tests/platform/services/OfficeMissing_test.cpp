// Without libOfficeIO.so, installed or built, the office functions answer as on any other
// failure and a workbook's refusal names the library. This program compiles the forwarders
// without the build's path to the library and runs in a program folder without it.
#include "platform/services/Workbook.h"
#include "platform/services/Zip.h"

#include "platform/win/core/Module.h"
#include "platform/win/core/WString.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(OfficeMissing, AnswersAsOnFailureAndNamesTheLibrary) {
    mstest::NewProgramDir(mstest::ProgramFiles::None);
    const std::string library = ms::ToUtf8(ms::LibraryPath(u"OfficeIO.dll"));
    const std::filesystem::path book = mstest::Home() / "book.xlsx";

    EXPECT_FALSE(ms::BuildZip({{"a.txt", "a"}}));
    EXPECT_FALSE(ms::ReadZipEntry(book.string(), "a.txt"));
    EXPECT_TRUE(ms::ListZip(book.string()).empty());

    ms::xlsx::Workbook written;
    written.sheets.push_back({u"Data", {{u"1"}}, {}});
    std::u16string error;
    EXPECT_FALSE(ms::xlsx::Write(written, ms::FromUtf8(book.string()), error));
    EXPECT_NE(ms::ToUtf8(error).find(library), std::string::npos) << ms::ToUtf8(error);
    EXPECT_FALSE(std::filesystem::exists(book));

    error.clear();
    EXPECT_FALSE(ms::xlsx::Read(ms::FromUtf8(book.string()), error));
    EXPECT_NE(ms::ToUtf8(error).find(library), std::string::npos) << ms::ToUtf8(error);
}

} // namespace
