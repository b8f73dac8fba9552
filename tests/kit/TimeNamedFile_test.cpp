// The time names that snapshots and recordings claim: the first name that nothing in the folder
// has, neither the file itself nor its companion picture, is created empty; whatever had a name
// stays byte for byte; a folder that takes no file and a name too long to be kept give no name.
#include "kit/TimeNamedFile.h"

#include "platform/win/core/Handle.h"
#include "platform/win/core/WString.h"

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

SYSTEMTIME CaptureTime() {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 1;
    return t;
}

// Every entry of `dir` with what it holds ("<dir>" for a folder, "-> target" for a link).
std::map<std::string, std::string> Entries(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            out[name] = "<dir>";
        else {
            std::ifstream in(e.path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

TEST(TimeNamedFileTest, TheFirstFreeNameIsCreatedEmptyAndWhatWasThereStays) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // made with their own name as their bytes
        std::vector<std::string> folders;
        std::vector<std::string> danglingLinks;
        const char* companion;
        const char* claimed;
    };
    const Case cases[] = {
        {"a free second", {}, {}, {}, ".bmp", "20260307090501.avi"},
        {"the recording before, with its picture",
         {"20260307090501.avi", "20260307090501.avi.bmp"},
         {},
         {},
         ".bmp",
         "20260307090501_2.avi"},
        {"two before",
         {"20260307090501.avi", "20260307090501_2.avi"},
         {},
         {},
         "",
         "20260307090501_3.avi"},
        {"only a picture of the name",
         {"20260307090501.avi.bmp"},
         {},
         {},
         ".bmp",
         "20260307090501_2.avi"},
        {"a picture of the name, no companion asked",
         {"20260307090501.avi.bmp"},
         {},
         {},
         "",
         "20260307090501.avi"},
        {"a folder of the name", {}, {"20260307090501.avi"}, {}, "", "20260307090501_2.avi"},
        {"a link to nothing of the name",
         {},
         {},
         {"20260307090501.avi"},
         "",
         "20260307090501_2.avi"},
        {"another second's name",
         {"20260307090500.avi", "20260307090502.avi"},
         {},
         {},
         ".bmp",
         "20260307090501.avi"},
    };
    const fs::path root = mstest::Home() / "time-names";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / "case";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string& f : c.files)
            std::ofstream(dir / f, std::ios::binary) << f;
        for (const std::string& f : c.folders)
            fs::create_directory(dir / f);
        for (const std::string& f : c.danglingLinks)
            fs::create_symlink(dir / "nowhere", dir / f);
        auto expected = Entries(dir);

        std::u16string path;
        ASSERT_TRUE(ClaimTimeNamedFile(path, ms::FromUtf8(dir.string()), CaptureTime(), u".avi",
                                       ms::FromUtf8(c.companion)));
        EXPECT_EQ(ms::ToUtf8(path), (dir / c.claimed).string());
        expected[c.claimed] = "";
        EXPECT_EQ(Entries(dir), expected);
    }
}

TEST(TimeNamedFileTest, AFolderThatTakesNoFileOrANameTooLongToKeepGivesNone) {
    const fs::path root = mstest::Home() / "time-names-refused";
    fs::remove_all(root);
    fs::create_directories(root);

    std::u16string path;
    const std::u16string missing = ms::FromUtf8((root / "missing").string());
    EXPECT_FALSE(ClaimTimeNamedFile(path, missing, CaptureTime(), u".avi", u".bmp"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(path, missing + u"/20260307090501.avi");

    // The name fits MAX_PATH - 1 characters, its picture's name would not: the strip could
    // not keep the picture's path whole.
    fs::path deep = root;
    while (deep.string().size() < MAX_PATH - 40)
        deep /= "d";
    const std::u16string folder = ms::FromUtf8(deep.string());
    // "/YYYYMMDDhhmmss.avi" is 19 characters.
    const std::u16string padded =
        folder + u"/" + std::u16string(MAX_PATH - 1 - 19 - folder.size() - 1, u'p');
    fs::create_directories(ms::ToUtf8(padded));
    EXPECT_FALSE(ClaimTimeNamedFile(path, padded, CaptureTime(), u".avi", u".bmp"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_TRUE(fs::is_empty(ms::ToUtf8(padded)));
    // Without the picture the name fits exactly.
    ASSERT_TRUE(ClaimTimeNamedFile(path, padded, CaptureTime(), u".avi"));
    EXPECT_EQ(path.size(), static_cast<size_t>(MAX_PATH - 1));
}

} // namespace
