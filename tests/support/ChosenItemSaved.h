// What a list's Save as must leave when the operator chose an item, and something happened
// while its file dialog stood: shared by both programs' list tests.
#pragma once

#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/window/TestSeams.h"
#include "tests/support/ShownBoxes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace mstest {

// One case: the list shown, whether the chosen item's file goes meanwhile, and what stands
// between the choice and the copy: the file dialog of the Save-as command, or the item's own
// menu (right-clicked), from which Save as is chosen.
struct ChosenItemCase {
    bool videos;
    bool gone;
    bool menu;
    std::string Name() const {
        return std::string(videos ? "videos" : "pictures") + (gone ? ", gone" : "") +
               (menu ? ", while the menu stands" : ", while the dialog stands");
    }
};
inline constexpr ChosenItemCase kChosenItemCases[] = {
    {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
    {false, false, true},  {true, false, true},  {false, true, true},  {true, true, true}};

// Scripts the operator's Save as for case `c`: `meanwhile` runs while the item's menu stands, of
// which `saveAs` is then chosen, or while the file dialog stands, which then answers `target`.
// The test then right-clicks the item (a menu case) or gives the command itself.
inline void ScriptSaveAs(const ChosenItemCase& c, UINT saveAs, const std::filesystem::path& target,
                         std::function<void()> meanwhile) {
    ms::test::CommonAnswer answer;
    answer.path = ms::FromUtf8(target.string());
    if (c.menu)
        ms::test::ChoosePopupCommand(saveAs, std::move(meanwhile));
    else
        answer.whileShown = std::move(meanwhile);
    ms::test::AnswerCommonDialog(std::move(answer));
}

// With the chosen file still there: its bytes at `target`, and no box since the `boxesBefore`th
// entry of the shown log. With `chosen` gone meanwhile: nothing in the target's folder, and the
// one box that names the file and says it does not exist.
inline void ExpectChosenItemSaved(const std::filesystem::path& chosen,
                                  const std::filesystem::path& target, bool gone,
                                  size_t boxesBefore) {
    const std::vector<std::u16string> said = ms::test::BoxTextsSince(boxesBefore);
    if (gone) {
        EXPECT_TRUE(std::filesystem::is_empty(target.parent_path()));
        EXPECT_EQ(said, std::vector<std::u16string>{ms::FromUtf8(chosen.string()) +
                                                    u"\nIt does not exist."});
        return;
    }
    EXPECT_TRUE(said.empty());
    std::ifstream a(chosen, std::ios::binary), b(target, std::ios::binary);
    ASSERT_TRUE(b.is_open()) << target;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}),
              std::string(std::istreambuf_iterator<char>(a), {}));
}

} // namespace mstest
