// Tessary's photo-measure window under a window manager (Openbox on an X server of the test's
// own, see tests/support/under_window_manager.sh), with real clicks and keys, while a shape
// holds the pointer on the picture: the close question takes the mouse, and a right-click
// beside the picture ends the shape.
#include "measure/PhotoMeasureDlg.h"

#include "tests/measure/DialogFixture.h"
#include "tests/support/RealInput.h"
#include "tests/support/WindowManagerClose.h"

#include "imaging/DibImage.h"
#include "res/TessaryResource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

using namespace mstest;
using ms::test::RealInput;

constexpr UINT kStraightLine = 1249; // the Measure menu's Straight Line

// The close question, when it stands with the keyboard.
QMessageBox* StandingBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && QApplication::activeWindow() == box ? box : nullptr;
}

QPoint CentreOf(QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

class PhotoMeasureUnderWmTest : public MeasureDialogTest {
protected:
    void SetUp() override {
        MeasureDialogTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on an X server with a window manager (tests/support/under_window_manager.sh)";
        g_zoomScale = 1.0;
        g_calibratedZoom = 0.0;
        ASSERT_TRUE(main_.CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700,
                                   nullptr, nullptr));
        CDibImage image(640, 480, 24);
        image.Clear(120);
        const std::u16string path = ms::FromUtf8((program_ / "Sample_200X.bmp").string());
        ASSERT_TRUE(image.SaveToFile(path.c_str(), DIBIMAGE_TYPE_BMP));
        window_ = CPhotoMeasureDlg::Open(CString(path.c_str()), &main_, main_.m_hWnd);
        ASSERT_NE(window_, nullptr);
        hwnd_ = window_->m_hWnd;
        ASSERT_NE(window_->Canvas(), nullptr);
        ms::test::ChoosePopupCommand(kStraightLine);
        Press(hwnd_, IDC_PHOTO_MEASURE);
        ASSERT_EQ(window_->Canvas()->m_tool, TOOL_LINE);
    }
    void TearDown() override {
        if (::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        Pump();
        main_.DestroyWindow();
        MeasureDialogTest::TearDown();
    }
    // Steps that wait for the window to have the keyboard and press the picture at (100, 100),
    // which starts the line: the picture holds the pointer until the line's second click.
    void StartLine(RealInput& in) {
        CMeasureCanvas& canvas = *window_->Canvas();
        in.Then("the window has the keyboard",
                [this] { return QApplication::activeWindow() == ms::WidgetOf(hwnd_); })
            .ClickAt(
                "click the picture",
                [&canvas] { return ms::WidgetOf(canvas.m_hWnd)->mapToGlobal(QPoint(100, 100)); })
            .Then("the line waits, the picture holding the pointer", [&canvas] {
                return canvas.Session().Next() == 1 && GetCapture() == canvas.m_hWnd;
            });
    }

    CWnd main_;
    CPhotoMeasureDlg* window_ = nullptr;
    HWND hwnd_ = nullptr;
};

// Alt+F4, and then the window manager's close, ask "Are you sure to close?" while the line
// waits: No by the mouse keeps the window with its line waiting and the pointer held again, Yes
// by the mouse closes it.
TEST_F(PhotoMeasureUnderWmTest, TheCloseQuestionTakesTheMouseWhileALineWaits) {
    CMeasureCanvas& canvas = *window_->Canvas();
    QMessageBox* box = nullptr;
    const auto boxStands = [&box] { return (box = StandingBox()) != nullptr; };
    const auto button = [&box](QMessageBox::StandardButton which) {
        return [&box, which] { return CentreOf(box->button(which)); };
    };
    RealInput in;
    StartLine(in);
    in.Key("Alt+F4", QStringLiteral("alt+F4"))
        .Then("the close question stands", boxStands)
        .ClickAt("click No", button(QMessageBox::No))
        .Then("No keeps the window, its line waiting and the pointer held again",
              [&] {
                  return !StandingBox() && ::IsWindowVisible(hwnd_) &&
                         canvas.Session().Next() == 1 && GetCapture() == canvas.m_hWnd;
              })
        .Then(
            "the window manager's close", [] { return true; },
            [this] { EXPECT_TRUE(ms::test::AskWindowManagerToClose(ms::WidgetOf(hwnd_))); })
        .Then("the close question stands again", boxStands)
        .ClickAt("click Yes", button(QMessageBox::Yes))
        .Then("Yes closes the window", [this] { return !::IsWindow(hwnd_); });
    ASSERT_TRUE(in.Run()) << in.Failed();
    EXPECT_EQ(GetCapture(), nullptr);
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
}

// A right-click beside the picture (on the Measure button) while the line holds the pointer
// ends the line as one on the picture does: nothing is added and the pointer goes free.
TEST_F(PhotoMeasureUnderWmTest, ARightClickBesideThePictureEndsTheShape) {
    CMeasureCanvas& canvas = *window_->Canvas();
    RealInput in;
    StartLine(in);
    in.ClickAt(
          "right-click on the Measure button",
          [this] { return CentreOf(ms::WidgetOf(::GetDlgItem(hwnd_, IDC_PHOTO_MEASURE))); }, 3)
        .Then("the line ends", [&canvas] {
            return !canvas.ShapeInProgress() && !canvas.HasShapes() &&
                   GetCapture() != canvas.m_hWnd;
        });
    ASSERT_TRUE(in.Run()) << in.Failed();
}

} // namespace
