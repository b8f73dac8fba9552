// SIGTERM, SIGINT and SIGHUP close the program as its main window's close box does: whatever
// stands above the main window goes first (a modal dialog through its own close, one that does
// not close after a grace; Qt's own boxes and file dialogs cancelled), then the main window gets
// its close, once. The signals are raised in this process; the handlers keep them from ending it.
#include "TestResource.h"
#include "platform/win/window/Framework.h"
#include "platform/win/window/Termination.h"
#include "platform/win/window/TestSeams.h"
#include "tests/support/Pump.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the dialogs of one run saw, in order.
struct DialogRun {
    HWND main = nullptr;
    std::vector<std::string> log;
    enum Above {
        NestedDialog,
        QtDialog,
        PromptOnClose,
        PromptOnRefusedClose,
        HandlerLoop
    } above = NestedDialog;
    int closes = 0;
};
DialogRun* g_run = nullptr;

// lParam of the nested dialog: raise a signal once it runs, ignore its close.
constexpr LPARAM kRaise = 1, kIgnoreClose = 2;

INT_PTR NestedProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, GWLP_USERDATA, lp);
        if (lp & kRaise)
            PostMessage(dialog, WM_APP, 0, 0);
        return TRUE;
    case WM_APP:
        raise(SIGTERM);
        return TRUE;
    case WM_CLOSE:
        g_run->log.push_back("nested close");
        // Not handled: the dialog manager turns it into Cancel.
        return (GetWindowLongPtr(dialog, GWLP_USERDATA) & kIgnoreClose) ? TRUE : FALSE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

INT_PTR MainProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        g_run->main = dialog;
        PostMessage(dialog, WM_APP, 0, 0);
        return TRUE;
    case WM_APP:
        if (g_run->above == DialogRun::NestedDialog) {
            const INT_PTR r =
                DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_SMALL), dialog, NestedProc, kRaise);
            g_run->log.push_back("nested returned " + std::to_string(r));
        } else if (g_run->above == DialogRun::QtDialog) {
            // As the file dialogs run: a loop of Qt's own.
            QDialog box;
            box.setModal(true);
            raise(SIGINT);
            const int r = box.exec();
            g_run->log.push_back("qt dialog returned " + std::to_string(r));
        } else if (g_run->above == DialogRun::HandlerLoop) {
            // A handler waiting in a loop of its own (for a frame, say) when the signal comes:
            // it waits on for a few events after it.
            const int before = ms::TerminationSignalsTaken();
            raise(SIGTERM);
            QEventLoop loop;
            QTimer tick;
            int after = 0;
            QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
                if (ms::TerminationSignalsTaken() > before && ++after == 5)
                    loop.quit();
            });
            tick.start(10);
            loop.exec();
            g_run->log.push_back(IsWindow(dialog) ? "handler returned" : "handler lost its window");
        } else {
            raise(SIGHUP);
        }
        return TRUE;
    case WM_CLOSE: {
        g_run->log.push_back("main close");
        const bool prompt = g_run->above == DialogRun::PromptOnClose ||
                            g_run->above == DialogRun::PromptOnRefusedClose;
        if (prompt && ++g_run->closes == 1) {
            // A second signal while the close runs, and a prompt of the close that will not
            // close by itself.
            raise(SIGTERM);
            const INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_SMALL), dialog,
                                             NestedProc, kIgnoreClose);
            g_run->log.push_back("prompt returned " + std::to_string(r));
            if (g_run->above == DialogRun::PromptOnRefusedClose) {
                // The close is refused, and a third signal comes as it returns: taken once it
                // returned, while the steps the second signal queued are still to come.
                g_run->log.push_back("third signal");
                raise(SIGTERM);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

class TerminationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        // The closer is the process's: the steps of an earlier case's close may still be
        // queued, and a case begins with none under way.
        ASSERT_TRUE(ms::test::PumpUntil([] { return !ms::TerminationCloseUnderWay(); }));
        ms::test::ResetSeams();
        g_run = &run_;
        ms::CloseOnTerminationSignals([] { return g_run ? g_run->main : nullptr; });
        taken_ = ms::TerminationSignalsTaken();
    }
    void TearDown() override {
        g_run = nullptr;
        ms::test::ResetSeams();
    }
    // Runs the main dialog until it ends; its result.
    INT_PTR RunMain(DialogRun::Above above) {
        run_.above = above;
        return DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_SMALL), nullptr, MainProc, 0);
    }
    int Taken() const { return ms::TerminationSignalsTaken() - taken_; }

    DialogRun run_;
    int taken_ = 0;
};

TEST_F(TerminationTest, ASignalClosesTheDialogAboveTheMainWindowThenTheMainWindow) {
    EXPECT_EQ(RunMain(DialogRun::NestedDialog), IDCANCEL);
    EXPECT_EQ(run_.log,
              (std::vector<std::string>{"nested close", "nested returned 2", "main close"}));
    EXPECT_EQ(Taken(), 1);
}

TEST_F(TerminationTest, ASignalCancelsADialogOfQtsOwnFirst) {
    EXPECT_EQ(RunMain(DialogRun::QtDialog), IDCANCEL);
    EXPECT_EQ(run_.log, (std::vector<std::string>{"qt dialog returned 0", "main close"}));
}

TEST_F(TerminationTest, ASecondSignalWhileClosingEndsAStuckPromptButClosesOnlyOnce) {
    EXPECT_EQ(RunMain(DialogRun::PromptOnClose), IDCANCEL);
    // The prompt ignored its close: its loop was ended for it, and the close went on.
    EXPECT_EQ(run_.log,
              (std::vector<std::string>{"main close", "nested close", "prompt returned 2"}));
    EXPECT_EQ(Taken(), 2);
}

// The second signal came while the close ran: it closes the prompt, never the main window,
// also when its steps run on after the close returned. The third, taken after the close
// returned, asks the main window again, also while those steps are still to come.
TEST_F(TerminationTest, AClosesRefusalIsAskedAgainOnlyByALaterSignal) {
    // A third signal that asked for nothing would leave the main window open for good: it is
    // ended for the test once no close is under way any more.
    QTimer lost;
    QObject::connect(&lost, &QTimer::timeout, [this] {
        if (Taken() == 3 && run_.closes == 1 && !ms::TerminationCloseUnderWay()) {
            run_.log.push_back("third signal lost");
            EndDialog(run_.main, IDABORT);
        }
    });
    lost.start(10);
    EXPECT_EQ(RunMain(DialogRun::PromptOnRefusedClose), IDCANCEL);
    EXPECT_EQ(run_.log, (std::vector<std::string>{"main close", "nested close", "prompt returned 2",
                                                  "third signal", "main close"}));
    EXPECT_EQ(Taken(), 3);
}

TEST_F(TerminationTest, AHandlerThatRunsWhenTheSignalComesReturnsBeforeTheClose) {
    EXPECT_EQ(RunMain(DialogRun::HandlerLoop), IDCANCEL);
    EXPECT_EQ(run_.log, (std::vector<std::string>{"handler returned", "main close"}));
}

TEST_F(TerminationTest, WithoutAMainWindowASignalEndsTheApplicationsLoop) {
    raise(SIGTERM);
    EXPECT_TRUE(ms::test::PumpUntil([] { return ms::QuitCode() == 0; }));
}

} // namespace
