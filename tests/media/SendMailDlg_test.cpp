// The e-mail strip: which file goes to the mail program for each kind of item, the JPEG copy
// in the private mail folder, and what the operator sees when the mail program cannot start.
#include "kit/LangText.h"
#include "media/MailAttachment.h"
#include "media/SendMailDlg.h"

#include "platform/services/Mail.h"
#include "platform/services/ServiceSeams.h"
#include "platform/win/core/WString.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"
#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::u16string> MessageBoxes() {
    std::vector<std::u16string> out;
    for (const ms::test::Shown& s : ms::test::ShownLog())
        if (s.kind == ms::test::Shown::MessageBox)
            out.push_back(s.text);
    return out;
}

void WriteBmp(const fs::path& path) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

class SendMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        // The private mail folder is made under the test's home, which goes at exit.
        setenv("TMPDIR", std::getenv("HOME"), 1);
        g_langFilePath[0] = 0;
        dir_ = fs::path(std::getenv("HOME")) / ("items-" + std::to_string(++count_));
        fs::create_directories(dir_);
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
    }
    void TearDown() override { ms::test::ResetSeams(); }

    // Runs the strip on `item` as the main window does; it closes itself once the mail is
    // handed over or its failure was said.
    void Mail(const fs::path& item) {
        CSendMailDlg dlg;
        ms::CopyBounded(dlg.m_itemPath, MAX_PATH, ms::FromUtf8(item.string()));
        ms::test::AnswerDialog(IDD_SEND_MAIL, [&](HWND h) {
            WCHAR text[100]{};
            GetDlgItemText(h, IDC_SEND_MAIL_TEXT, text, 100);
            waitingText_ = text;
            ms::test::PumpUntil([&] { return !IsWindow(h) || !MessageBoxes().empty(); });
            ms::test::Pump();
        });
        dlg.DoModal();
    }
    // The one file handed to the mail program.
    std::string Attached() {
        const auto& launches = ms::test::Launches();
        if (launches.size() != 1)
            return "(" + std::to_string(launches.size()) + " starts)";
        const auto& argv = launches[0].argv;
        EXPECT_EQ(argv[0], u"xdg-email");
        for (std::size_t i = 1; i + 1 < argv.size(); ++i)
            if (argv[i] == u"--attach")
                return ms::ToUtf8(argv[i + 1]);
        return "(none)";
    }
    bool StripClosedItself() const {
        for (const ms::test::Shown& s : ms::test::ShownLog())
            if (s.kind == ms::test::Shown::Dialog)
                return !s.leftOpen;
        return false;
    }

    fs::path dir_, program_;
    std::u16string waitingText_;
    static inline int count_ = 0;
};

TEST_F(SendMailTest, EachKindOfItemAttachesItsFile) {
    const fs::path mailDir = ms::ToUtf8(ms::MailAttachmentDir());
    ASSERT_FALSE(mailDir.empty());
    EXPECT_EQ(fs::status(mailDir).permissions() & fs::perms::all, fs::perms::owner_all);
    // A copy of an earlier mail goes; the operator's JPEG pictures in the program folder stay.
    std::ofstream(mailDir / "earlier.jpg") << "old";
    std::ofstream(program_ / "own.jpg") << "mine";
    std::ofstream(dir_ / "x.avi") << "RIFF";
    std::ofstream(dir_ / "p.jpg") << "jpeg";
    WriteBmp(dir_ / "a.b.bmp");
    WriteBmp(dir_ / "x.avi.bmp");
    WriteBmp(dir_ / "A.BMP");

    struct Case {
        const char* item;
        fs::path attached;
    } cases[] = {
        {"a.b.bmp", mailDir / "a.b.jpg"}, // a JPEG copy in the private folder
        {"x.avi.bmp", dir_ / "x.avi"},    // a recording's first frame sends the recording
        {"A.BMP", dir_ / "A.BMP"},        // only the lower-case extension is converted
        {"p.jpg", dir_ / "p.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ms::test::ResetSeams();
        Mail(dir_ / c.item);
        EXPECT_EQ(waitingText_, u"Starting the mail program, please wait...");
        EXPECT_EQ(Attached(), c.attached.string());
        EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Send Completed"});
        EXPECT_TRUE(StripClosedItself());
    }
    EXPECT_FALSE(fs::exists(mailDir / "earlier.jpg"));
    EXPECT_TRUE(fs::exists(program_ / "own.jpg"));
    EXPECT_EQ(fs::directory_iterator(program_)->path().filename(), "own.jpg");
    // The copy is a JPEG of the picture.
    QImage copy;
    ASSERT_TRUE(copy.load(QString::fromStdString((mailDir / "a.b.jpg").string()), "JPEG"));
    EXPECT_EQ(copy.size(), QSize(40, 30));
    EXPECT_NEAR(QColor(copy.pixel(20, 15)).red(), 200, 8);
}

// Run by the test below as a program of its own (this test binary started again): it makes
// a mail's picture copy and ends.
TEST(MailAttachmentDir, AProgramThatMadeACopy) {
    if (!std::getenv("MS_MAIL_COPY_PROGRAM"))
        GTEST_SKIP() << "started by GoesWithItsCopiesWhenTheProgramEnds";
    const std::string dir = ms::ToUtf8(ms::MailAttachmentDir());
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/copy.jpg") << "jpeg";
    ASSERT_TRUE(fs::exists(dir + "/copy.jpg"));
}

// A program that mailed a picture leaves no copy behind when it ends.
TEST(MailAttachmentDir, GoesWithItsCopiesWhenTheProgramEnds) {
    const fs::path tmp = fs::path(std::getenv("HOME")) / "mail-tmp";
    fs::create_directories(tmp);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("MS_MAIL_COPY_PROGRAM", "1", 1);
        ::execl("/proc/self/exe", "SendMailDlg_test",
                "--gtest_filter=MailAttachmentDir.AProgramThatMadeACopy", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const auto& entry : fs::directory_iterator(tmp))
        EXPECT_NE(entry.path().filename().string().rfind("mail-attachments-", 0), 0u)
            << entry.path();
}

// Without a mail program the failure shows with why, and no completion: xdg-email missing (the
// system's reason), xdg-email that finds no mail program ("no method available") and one that
// ends with another error.
TEST_F(SendMailTest, WithoutTheMailProgramTheFailureShowsWhyAndNoCompletion) {
    WriteBmp(dir_ / "a.bmp");
    struct Case {
        const char* name;
        int exit; // xdg-email's exit status; -1: it cannot be started
        const char16_t* why;
    };
    for (const Case& c :
         {Case{"xdg-email missing", -1,
               u"No mail program could be started: the desktop's mail composer (xdg-email) is "
               u"missing or cannot run.\nNo such file or directory"},
          Case{"no mail program", 3, u"The desktop has no mail program set up."},
          Case{"xdg-email failed", 4,
               u"No mail program started; the desktop's mail composer (xdg-email) ended with "
               u"the error code 4."}}) {
        SCOPED_TRACE(c.name);
        ms::test::ResetSeams();
        if (c.exit < 0)
            ms::test::FailNextLaunch();
        else
            ms::test::ExitNextLaunch(c.exit);
        Mail(dir_ / "a.bmp");
        ASSERT_EQ(ms::test::Launches().size(), 1u);
        EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Failed to send mail message.\n" +
                                                              std::u16string(c.why)});
        EXPECT_TRUE(StripClosedItself()); // no "Starting the mail program" after a failure
    }
}

// A translation puts the composer's error code where its sentence needs it.
TEST_F(SendMailTest, ATranslationPutsTheComposersErrorCodeWhereItsSentenceNeedsIt) {
    WriteBmp(dir_ / "a.bmp");
    const fs::path language = program_ / "Reordered1252.ini";
    std::ofstream(language) << "\xEF\xBB\xBF[Rontage]\nMailComposerFailed=Error code %1 from the "
                               "desktop's mail composer (xdg-email): no mail program started.\n";
    ms::CopyBounded(g_langFilePath, MAX_PATH, ms::FromUtf8(language.string()));
    ms::test::ExitNextLaunch(4);
    Mail(dir_ / "a.bmp");
    g_langFilePath[0] = 0;
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{
                                  u"Failed to send mail message.\nError code 4 from the desktop's "
                                  u"mail composer (xdg-email): no mail program started."});
}

TEST_F(SendMailTest, APictureThatIsNoBmpIsRefusedBeforeAnyMail) {
    std::ofstream(dir_ / "broken.bmp") << "not a picture";
    Mail(dir_ / "broken.bmp");
    EXPECT_TRUE(ms::test::Launches().empty());
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"imageEmail Create fail"});
    EXPECT_TRUE(StripClosedItself());
}

TEST(MapiSendMail, StartsTheComposerFromAnArgumentVector) {
    ms::EnsureApplication();
    ms::test::ResetSeams();
    const fs::path file = fs::path(std::getenv("HOME")) / "it's; rm -rf $HOME.txt";
    std::ofstream(file) << "x";
    std::string path = file.string(), name, subject = "Report \"1\"";
    MapiFileDesc desc;
    desc.lpszPathName = path.data();
    desc.lpszFileName = name.data();
    MapiMessage message;
    message.lpszSubject = subject.data();
    message.nFileCount = 1;
    message.lpFiles = &desc;
    EXPECT_EQ(MAPISendMail(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0), ULONG(SUCCESS_SUCCESS));
    ASSERT_EQ(ms::test::Launches().size(), 1u);
    EXPECT_EQ(ms::test::Launches()[0].argv,
              (std::vector<std::u16string>{u"xdg-email", u"--utf8", u"--subject", u"Report \"1\"",
                                           u"--attach", ms::FromUtf8(path)}));
    // A missing attachment starts nothing.
    std::string missing = path + ".gone";
    desc.lpszPathName = missing.data();
    EXPECT_EQ(MAPISendMail(0, 0, &message, 0, 0), ULONG(MAPI_E_ATTACHMENT_NOT_FOUND));
    EXPECT_EQ(ms::test::Launches().size(), 1u);
    ms::test::ResetSeams();
}

} // namespace
