// The WiFi program's form of the Text dialog on that program's template: its own control ids
// and texts, its colour kept with that program's other registry settings, read at opening and
// written after the font file when a font is chosen, and Enter ending it with the text typed.
#include "measure/TextDlg.h"

#include "tests/measure/DialogFixture.h"

#include "res/WavenorResource.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace mstest;

using WifiTextDialogTest = mstest::MeasureDialogTest;

TEST_F(WifiTextDialogTest, UsesItsOwnIdsAndSettings) {
    std::vector<std::string> calls;
    const std::filesystem::path fontFile = program_ / "logfont.ini";
    const TextDlgVariant variant = WavenorTextDlg(
        [&] {
            calls.push_back("load");
            g_textColor = RGB(10, 20, 30);
        },
        [&] { calls.push_back(std::filesystem::exists(fontFile) ? "save after font" : "save"); });
    const LOGFONTW chosen = Font(-18, u"DejaVu Sans");
    ms::test::AnswerFontDialog(chosen, RGB(200, 0, 0));

    CTextDlg dlg(variant, nullptr);
    ms::test::AnswerDialog(IDD_WIFI_TEXT, [&](HWND h) {
        WCHAR caption[64]{};
        GetWindowText(h, caption, 64);
        EXPECT_EQ(std::u16string(caption), u"Text");
        EXPECT_EQ(Text(h, IDC_WT_FONT), u"Font");
        EXPECT_EQ(Text(h, IDC_WT_PROMPT), u"Please enter text:");
        EXPECT_EQ(dlg.m_color, RGB(10, 20, 30));
        Type(h, IDC_WT_EDIT, u"Wafer edge");
        Press(h, IDC_WT_FONT);
        Press(h, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::u16string(dlg.m_text.GetString()), u"Wafer edge");
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "save after font"}));
    EXPECT_EQ(g_textColor, RGB(200, 0, 0));
    EXPECT_EQ(g_textFont.lfHeight, -18);
    // The Tessary registry value is not the WiFi program's.
    EXPECT_TRUE(Raw(kFontKey, u"fontcolor").empty());
}

TEST_F(WifiTextDialogTest, EnterInTheTextFieldKeepsTheText) {
    CTextDlg dlg(WavenorTextDlg({}, {}), nullptr);
    ms::test::AnswerDialog(IDD_WIFI_TEXT, [&](HWND h) {
        Type(h, IDC_WT_EDIT, u"Hello 123");
        PressKeyIn(GetDlgItem(h, IDC_WT_EDIT), Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(LastDialog()->leftOpen);
    EXPECT_EQ(std::u16string(dlg.m_text.GetString()), u"Hello 123");
}

} // namespace
