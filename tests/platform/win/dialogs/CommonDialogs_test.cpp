// The common dialogs answered through their seams: file names with default extensions and
// the checks before returning, colour and font in and out, folders, the default printer.
#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/dialogs/ShlObj.h"
#include "platform/win/window/TestSeams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

std::u16string U(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

class CommonDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        ASSERT_TRUE(tmp_.isValid());
        dir_ = U(tmp_.path());
    }
    void TearDown() override {
        ms::test::ResetSeams();
        ms::SetPrinterProvider(nullptr);
    }

    // A save or open structure over `buf`, as the framework fills it.
    OPENFILENAME Ofn(const std::u16string& filter, const WCHAR* defExt, DWORD flags) {
        filter_ = filter;
        OPENFILENAME o{};
        o.lStructSize = sizeof o;
        o.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
        o.nFilterIndex = 1;
        o.lpstrFile = buf_;
        o.nMaxFile = static_cast<DWORD>(std::size(buf_));
        o.lpstrFileTitle = title_;
        o.nMaxFileTitle = static_cast<DWORD>(std::size(title_));
        o.lpstrInitialDir = dir_.c_str();
        o.lpstrDefExt = defExt;
        o.Flags = flags | OFN_NOCHANGEDIR;
        buf_[0] = 0;
        return o;
    }

    void Touch(const std::u16string& name) {
        QFile f(QString::fromStdU16String(dir_ + u"/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir tmp_;
    std::u16string dir_;
    std::u16string filter_;
    WCHAR buf_[260]{};
    WCHAR title_[64]{};
};

TEST_F(CommonDialogsTest, SavedNamesGetTheDefaultExtension) {
    const std::u16string dxf =
        ms::FilterFromFramework(u"dxf Files(*.dxf)|*.dxf|DXF files(*.DXF)|*.DXF||");
    const std::u16string pics =
        ms::FilterFromFramework(u"Bitmap Files(*.bmp)|*.bmp|All(*.*)|*.*||");
    struct Case {
        std::u16string filter;
        const WCHAR* defExt;
        std::u16string typed;
        DWORD filterIndex;
        std::u16string expected; // name in the temporary folder
        DWORD expectedIndex;
    };
    const Case cases[] = {
        {dxf, u"DXF", u"drawing", 0, u"drawing.dxf", 1},
        {dxf, u"DXF", u"drawing", 2, u"drawing.DXF", 2}, // the chosen filter's extension
        {pics, u".bmp", u"pic", 2, u"pic.bmp", 2},       // "*.*" names none: the default
        {pics, u"bmp", u"pic.jpg", 1, u"pic.jpg", 1},    // an extension of its own stays
        {u"", nullptr, u"plain", 0, u"plain", 1},        // no default extension asked for
    };
    for (const auto& c : cases) {
        OPENFILENAME o = Ofn(c.filter, c.defExt, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        ms::test::AnswerFileDialog(c.typed, c.filterIndex);
        ASSERT_TRUE(GetSaveFileName(&o)) << ms::ToUtf8(c.typed);
        const std::u16string path(o.lpstrFile);
        EXPECT_EQ(path, dir_ + u"/" + c.expected);
        EXPECT_EQ(std::u16string(o.lpstrFile + o.nFileOffset), c.expected);
        EXPECT_EQ(std::u16string(o.lpstrFileTitle), c.expected);
        const std::size_t dot = c.expected.rfind(u'.');
        if (dot == std::u16string::npos) {
            EXPECT_EQ(o.nFileExtension, 0);
        } else {
            EXPECT_EQ(std::u16string(o.lpstrFile + o.nFileExtension), c.expected.substr(dot + 1));
        }
        if (!c.filter.empty()) {
            EXPECT_EQ(o.nFilterIndex, c.expectedIndex);
        }
    }
    const auto& shown = ms::test::ShownCommonDialogs();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].kind, ms::test::CommonDialog::SaveFile);
    ASSERT_EQ(shown[0].filters.size(), 2u);
    EXPECT_EQ(shown[0].filters[1].first, u"DXF files(*.DXF)");
    EXPECT_EQ(shown[0].filters[1].second, u"*.DXF");
    EXPECT_EQ(shown[0].defaultExt, u"DXF");
    EXPECT_TRUE(shown[0].ok);
}

TEST_F(CommonDialogsTest, QtsDialogGivesTheChosenTypesExtension) {
    // The operator picks the second file type in Qt's dialog and types a bare name.
    OPENFILENAME o =
        Ofn(ms::FilterFromFramework(u"Bitmap Files(*.bmp)|*.bmp|JPEG Files(*.jpg)|*.jpg||"), u"bmp",
            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    ms::test::CommonAnswer a;
    a.operate = [](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        EXPECT_TRUE(dialog);
        if (!dialog) {
            QMetaObject::invokeMethod(w, "reject");
            return;
        }
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        dialog->selectFile(QStringLiteral("shot"));
        QMetaObject::invokeMethod(dialog, "accept");
    };
    ms::test::AnswerCommonDialog(std::move(a));
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(std::u16string(o.lpstrFile), dir_ + u"/shot.jpg");
    EXPECT_EQ(o.nFilterIndex, 2u);
}

// Qt's file dialog is a dialog that shows the close button only.
TEST_F(CommonDialogsTest, QtsFileDialogAsksForTheCloseButtonOnly) {
    OPENFILENAME o = Ofn(u"", u"txt", OFN_HIDEREADONLY);
    ms::test::CommonAnswer a;
    a.operate = [](QWidget* w) {
        EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(w->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        QMetaObject::invokeMethod(w, "reject");
    };
    ms::test::AnswerCommonDialog(std::move(a));
    EXPECT_FALSE(GetOpenFileName(&o));
}

// A file dialog without an initial folder opens in the user's documents folder, then where the
// last one was confirmed, never in the process's working folder; a typed name lands there.
TEST_F(CommonDialogsTest, WithoutAnInitialFolderADialogOpensWhereTheLastOneWasConfirmed) {
    const std::u16string documents = dir_ + u"/Documents", other = dir_ + u"/other";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdU16String(documents)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdU16String(other)));
    const QByteArray saved = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("XDG_DOCUMENTS_DIR", QString::fromStdU16String(documents).toUtf8());
    // The operator types a bare name in Qt's dialog, after reading the folder it shows.
    const auto typeIn = [](QString name, QString* shown) {
        ms::test::CommonAnswer a;
        a.operate = [name, shown](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            *shown = dialog->directory().absolutePath();
            dialog->selectFile(name);
            QMetaObject::invokeMethod(dialog, "accept");
        };
        ms::test::AnswerCommonDialog(std::move(a));
    };
    OPENFILENAME o = Ofn(u"", u"txt", OFN_HIDEREADONLY);
    o.lpstrInitialDir = nullptr;
    QString shown;
    typeIn(QStringLiteral("first"), &shown);
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(U(shown), documents);
    EXPECT_EQ(std::u16string(o.lpstrFile), documents + u"/first.txt");

    ms::test::AnswerFileDialog(other + u"/second");
    ASSERT_TRUE(GetSaveFileName(&o));
    typeIn(QStringLiteral("third"), &shown);
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(U(shown), other);
    EXPECT_EQ(std::u16string(o.lpstrFile), other + u"/third.txt");
    // A cancelled dialog moves nothing; a caller's folder still comes first.
    ms::test::CancelCommonDialog();
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().openedIn, other);
    o.lpstrInitialDir = documents.c_str();
    ms::test::AnswerFileDialog(u"fourth");
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(std::u16string(o.lpstrFile), documents + u"/fourth.txt");
    qputenv("XDG_DOCUMENTS_DIR", saved);
}

// Run by the test below as the program started again (this test binary, in a home of its own):
// one file dialog without a folder of the caller's, answered by cancelling; where it opened is
// written to $MS_RESTART_OUT. The settings and the documents folder are the first run's.
TEST(FileDialogRestart, OneDialogOfTheNextStart) {
    const char* config = std::getenv("MS_RESTART_CONFIG");
    const char* out = std::getenv("MS_RESTART_OUT");
    if (!config || !out || !std::getenv("MS_RESTART_DOCUMENTS"))
        GTEST_SKIP() << "run by KeepsTheLastFolderAcrossStarts";
    setenv("XDG_CONFIG_HOME", config, 1);
    setenv("XDG_DOCUMENTS_DIR", std::getenv("MS_RESTART_DOCUMENTS"), 1);
    ms::EnsureApplication();
    WCHAR file[MAX_PATH] = {};
    OPENFILENAME o{};
    o.lStructSize = sizeof o;
    o.lpstrFile = file;
    o.nMaxFile = MAX_PATH;
    ms::test::CancelCommonDialog();
    EXPECT_FALSE(GetSaveFileName(&o));
    ASSERT_FALSE(ms::test::ShownCommonDialogs().empty());
    std::ofstream(out) << ms::ToUtf8(ms::test::ShownCommonDialogs().back().openedIn);
}

// The folder of the last confirmed dialog is kept for the program's next start, which opens
// its first dialog without a folder of the caller's there.
TEST_F(CommonDialogsTest, KeepsTheLastFolderAcrossStarts) {
    const std::u16string other = dir_ + u"/other folder";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdU16String(other)));
    OPENFILENAME o = Ofn(u"", u"txt", OFN_HIDEREADONLY);
    o.lpstrInitialDir = nullptr;
    ms::test::AnswerFileDialog(other + u"/kept");
    ASSERT_TRUE(GetSaveFileName(&o));

    const std::string out = ms::ToUtf8(dir_) + "/opened.txt";
    const std::string documents = ms::ToUtf8(dir_) + "/Documents";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(documents)));
    const auto nextStart = [&]() -> std::string {
        std::remove(out.c_str());
        setenv("MS_RESTART_CONFIG", ms::ToUtf8(ms::ConfigDir()).c_str(), 1);
        setenv("MS_RESTART_OUT", out.c_str(), 1);
        setenv("MS_RESTART_DOCUMENTS", documents.c_str(), 1);
        char program[] = "/proc/self/exe";
        char filter[] = "--gtest_filter=FileDialogRestart.OneDialogOfTheNextStart";
        char* argv[] = {program, filter, nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
        unsetenv("MS_RESTART_CONFIG");
        unsetenv("MS_RESTART_OUT");
        unsetenv("MS_RESTART_DOCUMENTS");
        if (spawned != 0)
            return "(not started)";
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "(failed)";
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(nextStart(), ms::ToUtf8(other));

    // A program that never confirmed a dialog opens in the documents folder.
    ms::test::ResetSeams();
    EXPECT_EQ(nextStart(), documents);
}

TEST_F(CommonDialogsTest, ExistingFileAsksBeforeReplacing) {
    Touch(u"old.png");
    OPENFILENAME o = Ofn(ms::FilterFromFramework(u"PNG Files(*.png)|*.png||"), u"png",
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    ms::test::AnswerFileDialog(u"old");
    ms::test::AnswerMessageBox(IDNO);
    ms::test::AnswerFileDialog(u"new");
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(std::u16string(o.lpstrFile), dir_ + u"/new.png");
    ASSERT_EQ(ms::test::ShownLog().size(), 1u);
    EXPECT_EQ(ms::test::ShownLog()[0].text, u"old.png already exists.\nDo you want to replace it?");

    // Yes replaces; without the flag nobody is asked.
    ms::test::AnswerFileDialog(u"old");
    ms::test::AnswerMessageBox(IDYES);
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(std::u16string(o.lpstrFile), dir_ + u"/old.png");
    o.Flags &= ~static_cast<DWORD>(OFN_OVERWRITEPROMPT);
    ms::test::AnswerFileDialog(u"old.png");
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(ms::test::ShownLog().size(), 2u);
}

TEST_F(CommonDialogsTest, RefusalsCancelsAndSmallBuffers) {
    // Open: a missing file is refused with a message; then the operator cancels.
    OPENFILENAME o = Ofn(ms::FilterFromFramework(u"png Files(*.png)|*.png"), u"png",
                         OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    ms::CopyBounded(buf_, std::size(buf_), u"*.png");
    ms::test::AnswerFileDialog(u"missing");
    ms::test::AnswerMessageBox(IDOK);
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(std::u16string(buf_), u"*.png"); // untouched
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName, u"*.png");
    ASSERT_EQ(ms::test::ShownLog().size(), 1u);
    EXPECT_NE(ms::test::ShownLog()[0].text.find(u"File not found"), std::u16string::npos);
    Touch(u"here.png");
    ms::test::AnswerFileDialog(u"here");
    EXPECT_TRUE(GetOpenFileName(&o));

    // A path longer than the caller's buffer is not written past it.
    WCHAR small[8];
    OPENFILENAME s = Ofn(u"", u"png", 0);
    s.lpstrFile = small;
    s.nMaxFile = 8;
    ms::test::AnswerFileDialog(u"a-long-name");
    EXPECT_FALSE(GetSaveFileName(&s));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));

    // No script on the headless platform: cancelled.
    OPENFILENAME c = Ofn(u"", nullptr, 0);
    EXPECT_FALSE(GetSaveFileName(&c));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(ms::test::ShownCommonDialogs().back().ok);
}

TEST_F(CommonDialogsTest, ColourAndFontInAndOut) {
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(255, 0, 0);
    cc.Flags = CC_RGBINIT;
    cc.lpCustColors = custom;
    ms::test::AnswerColorDialog(RGB(1, 2, 3));
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().color, RGB(255, 0, 0));
    ms::test::CancelCommonDialog();
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));

    LOGFONTW measure{};
    measure.lfHeight = 14;
    measure.lfWeight = 400;
    measure.lfCharSet = 134;
    ms::CopyBounded(measure.lfFaceName, 32, u"Arial");
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &measure;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = RGB(0, 0, 255);
    LOGFONTW chosen = measure;
    chosen.lfHeight = -20;
    chosen.lfWeight = 700;
    chosen.lfUnderline = 1;
    ms::CopyBounded(chosen.lfFaceName, 32, u"SimSun");
    ms::test::AnswerFontDialog(chosen, RGB(0, 128, 0));
    ASSERT_TRUE(ChooseFont(&cf));
    const auto& rec = ms::test::ShownCommonDialogs().back();
    EXPECT_EQ(rec.kind, ms::test::CommonDialog::Font);
    EXPECT_EQ(rec.font.lfHeight, 14); // opened on the caller's font and colour
    EXPECT_EQ(rec.color, RGB(0, 0, 255));
    EXPECT_EQ(measure.lfHeight, -20); // written through the caller's pointer
    EXPECT_EQ(measure.lfWeight, 700);
    EXPECT_EQ(measure.lfUnderline, 1);
    EXPECT_EQ(measure.lfCharSet, 134);
    EXPECT_EQ(std::u16string(measure.lfFaceName), u"SimSun");
    EXPECT_EQ(cf.rgbColors, RGB(0, 128, 0));
    EXPECT_EQ(cf.iPointSize, 150);
    EXPECT_TRUE(cf.nFontType & BOLD_FONTTYPE);

    // Without effects neither colour nor lines change; a cancel changes nothing.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    chosen.lfUnderline = 0;
    ms::test::AnswerFontDialog(chosen, RGB(9, 9, 9));
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(cf.rgbColors, RGB(0, 128, 0));
    EXPECT_EQ(measure.lfUnderline, 1);
    const LOGFONTW before = measure;
    ms::test::CancelCommonDialog();
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(measure.lfHeight, before.lfHeight);
    cf.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFont(&cf));
}

// Qt's font dialog worked with its keys: it opens on the style the caller's font is drawn in
// (its weight and slant, whatever the family calls them), Enter gives that font back as it
// came, and one Esc closes it.
TEST_F(CommonDialogsTest, FontDialogOpensOnTheFontsStyleAndOneKeyEndsIt) {
    const struct {
        const char16_t* face;
        LONG weight;
        BYTE italic;
        Qt::Key key;
        const char* style; // the style the dialog opens on
    } cases[] = {
        {u"Tahoma", 400, 0, Qt::Key_Return, "Book"}, // drawn in DejaVu Sans
        {u"Arial Unicode MS", 400, 0, Qt::Key_Enter, "Book"},
        {u"DejaVu Sans", 700, 0, Qt::Key_Return, "Bold"},
        {u"DejaVu Sans", 400, 1, Qt::Key_Return, "Oblique"},
        {u"Arial", 400, 0, Qt::Key_Return, "Regular"}, // drawn in Liberation Sans
        {u"Arial", 700, 1, Qt::Key_Return, "Bold Italic"},
        {u"Arial", 400, 0, Qt::Key_Escape, "Regular"},
    };
    for (const auto& c : cases) {
        const std::string what = ms::ToUtf8(c.face) + " " + std::to_string(c.weight) +
                                 (c.italic ? " italic" : "") + ", key " + std::to_string(c.key);
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        ms::CopyBounded(lf.lfFaceName, LF_FACESIZE, c.face);
        CHOOSEFONT cf{};
        cf.lStructSize = sizeof cf;
        cf.lpLogFont = &lf;
        cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
        QString opened;
        bool closedByOneKey = false;
        ms::test::CommonAnswer a;
        a.operate = [&](QWidget* window) {
            auto* fonts = window->findChild<QFontDialog*>();
            if (fonts)
                opened = fonts->currentFont().styleName();
            QWidget* focused = window->focusWidget();
            if (!focused)
                focused = window->findChild<QListView*>();
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(focused, &press);
            closedByOneKey = !window->isVisible();
            if (!closedByOneKey)
                QMetaObject::invokeMethod(window, "reject");
        };
        ms::test::AnswerCommonDialog(std::move(a));
        const BOOL ok = ChooseFont(&cf);
        EXPECT_EQ(opened.toStdString(), c.style) << what;
        EXPECT_TRUE(closedByOneKey) << what;
        EXPECT_EQ(ok, c.key == Qt::Key_Escape ? FALSE : TRUE) << what;
        // As it came: the face the caller named, its weight and slant.
        EXPECT_EQ(std::u16string(lf.lfFaceName), c.face) << what;
        EXPECT_EQ(lf.lfWeight, c.weight) << what;
        EXPECT_EQ(lf.lfItalic, c.italic) << what;
        EXPECT_EQ(lf.lfHeight, -16) << what;
    }
}

TEST_F(CommonDialogsTest, FolderBrowserAndDefaultPrinter) {
    WCHAR display[MAX_PATH];
    BROWSEINFO bi{};
    bi.pszDisplayName = display;
    bi.lpszTitle = u"Please select folder";
    bi.ulFlags = 73;
    ms::test::AnswerFolderDialog(dir_ + u"/");
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolder(&bi);
    ASSERT_NE(pidl, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(pidl, path));
    EXPECT_EQ(std::u16string(path), dir_);
    EXPECT_EQ(std::u16string(display), dir_.substr(dir_.rfind(u'/') + 1));
    CoTaskMemFree(pidl);
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().title, u"Please select folder");

    ms::test::AnswerFolderDialog(dir_ + u"/not-there");
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    ms::test::CancelCommonDialog();
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, path));

    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_NODEFAULTPRN));
    EXPECT_EQ(pd.hDC, nullptr);
    HDC fake = reinterpret_cast<HDC>(0x1234);
    ms::SetPrinterProvider([fake](std::u16string& name, HDC* dc) {
        name = u"A printer with a name longer than thirty-one characters";
        if (dc)
            *dc = fake;
        return true;
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, fake);
    EXPECT_EQ(std::u16string(pd.deviceName).size(), 31u);
}

} // namespace
