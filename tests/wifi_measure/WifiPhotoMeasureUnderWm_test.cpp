// Wavenor's Photo Measure under a window manager (Openbox on an X server of the test's own, see
// tests/support/under_window_manager.sh), with real clicks and keys, while a shape holds the
// pointer on the picture: the close question takes the mouse, and a right-click beside the
// picture ends the shape.
#include "wifi_measure/WifiPhotoMeasureDlg.h"

#include "wifi_measure/MeasureItem.h"

#include "tests/support/RealInput.h"
#include "tests/support/WindowManagerClose.h"
#include "tests/wifi_measure/PictureFixture.h"

#include "res/WavenorResource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <functional>

namespace {

using namespace mstest;
using ms::test::RealInput;

// The close question, when it stands with the keyboard.
QMessageBox* StandingBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && QApplication::activeWindow() == box ? box : nullptr;
}

QPoint CentreOf(QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

class PhotoMeasureUnderWmTest : public PictureViewTest {
protected:
    void SetUp() override {
        PictureViewTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on an X server with a window manager (tests/support/under_window_manager.sh)";
        CanvasItemStore().DeleteAll();
        g_canvasViewMode = 1;
        g_canvasCalibrating = 0;
    }
    void TearDown() override {
        CanvasItemStore().DeleteAll();
        PictureViewTest::TearDown();
    }
    // The dialog as the main window opens it, with the line tool chosen, run modally with
    // `script` while it shows.
    void Run(std::function<void(CWifiPhotoMeasureDlg&)> script) {
        const std::u16string picture = Picture("p.png", 640, 480, RGB(10, 200, 30));
        CWifiPhotoMeasureDlg dialog(&host_);
        dialog.m_picturePath = picture.c_str();
        dialog.m_magnificationText = u"60.0";
        dialog.m_calibIniPath = PathOf("CalibrationIni.ini").c_str();
        dialog.m_printFolder = ms::FromUtf8(program_.string()).c_str();
        dialog.m_calibrationZoom = &zoom_;
        dialog.SetMainWindow(host_.m_hWnd);
        ms::test::AnswerDialog(IDD_WIFI_PHOTO_MEASURE, [&](HWND) {
            ASSERT_NE(dialog.Canvas(), nullptr);
            ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
            Press(dialog.m_hWnd, IDC_WPM_MEASURE);
            script(dialog);
        });
        dialog.DoModal();
    }
    // Steps that click the picture at `points` (its own pixels).
    static void ClickPicture(RealInput& in, CWifiPhotoMeasureDlg& d, std::vector<QPoint> points) {
        for (QPoint p : points)
            in.ClickAt("click the picture",
                       [&d, p] { return ms::WidgetOf(d.Canvas()->m_hWnd)->mapToGlobal(p); });
    }
    static bool HeldBy(HWND canvas) { return GetCapture() == canvas; }

    double zoom_ = 0.0;
};

// A line whose label waits holds the pointer on the picture; Alt+F4, and then the window
// manager's close, ask "Are you sure to close?": No by the mouse keeps the window with its label
// waiting and the pointer held again, Yes by the mouse closes it.
TEST_F(PhotoMeasureUnderWmTest, TheCloseQuestionTakesTheMouseWhileALabelWaits) {
    bool closed = false;
    Run([&](CWifiPhotoMeasureDlg& d) {
        CWifiMeasureCanvas& canvas = *d.Canvas();
        QMessageBox* box = nullptr;
        const auto boxStands = [&box] { return (box = StandingBox()) != nullptr; };
        const auto button = [&box](QMessageBox::StandardButton which) {
            return [&box, which] { return CentreOf(box->button(which)); };
        };
        RealInput in;
        in.Then("the window has the keyboard",
                [&] { return QApplication::activeWindow() == ms::WidgetOf(d.m_hWnd); });
        ClickPicture(in, d, {QPoint(100, 100), QPoint(400, 100)});
        in.Then("the label waits, the picture holding the pointer",
                [&] { return canvas.LabelItem() >= 0 && HeldBy(canvas.m_hWnd); })
            .Key("Alt+F4", QStringLiteral("alt+F4"))
            .Then("the close question stands", boxStands)
            .ClickAt("click No", button(QMessageBox::No))
            .Then("No keeps the window, its label waiting and the pointer held again",
                  [&] {
                      return !StandingBox() && IsWindowVisible(d.m_hWnd) &&
                             canvas.LabelItem() >= 0 && HeldBy(canvas.m_hWnd);
                  })
            .Then(
                "the window manager's close", [] { return true; },
                [&] { EXPECT_TRUE(ms::test::AskWindowManagerToClose(ms::WidgetOf(d.m_hWnd))); })
            .Then("the close question stands again", boxStands)
            .ClickAt("click Yes", button(QMessageBox::Yes))
            .Then("Yes closes the window", [&] { return closed = !IsWindowVisible(d.m_hWnd); });
        EXPECT_TRUE(in.Run()) << in.Failed();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A right-click beside the picture (on the Save button) while a shape holds the pointer ends
// the shape as one on the picture does: a line after its first click, and a line whose label
// waits. Nothing is added, the pointer goes free and Save is not pressed.
TEST_F(PhotoMeasureUnderWmTest, ARightClickBesideThePictureEndsTheShape) {
    Run([&](CWifiPhotoMeasureDlg& d) {
        CWifiMeasureCanvas& canvas = *d.Canvas();
        const auto onSave = [&] {
            return CentreOf(ms::WidgetOf(GetDlgItem(d.m_hWnd, IDC_WPM_SAVE)));
        };
        const auto ended = [&] {
            MeasureStore::Lock lock(CanvasItemStore());
            return canvas.LabelItem() < 0 && canvas.Session().Next() == 0 &&
                   lock.Shapes().IsEmpty() && !HeldBy(canvas.m_hWnd);
        };
        const struct {
            const char* what;
            std::vector<QPoint> clicks;
        } cases[] = {
            {"a line after its first click", {QPoint(100, 100)}},
            {"a line whose label waits", {QPoint(100, 100), QPoint(400, 100)}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            RealInput in;
            in.Then("the window has the keyboard",
                    [&] { return QApplication::activeWindow() == ms::WidgetOf(d.m_hWnd); });
            ClickPicture(in, d, c.clicks);
            in.Then("the picture holds the pointer", [&] { return HeldBy(canvas.m_hWnd); })
                .ClickAt("right-click on Save", onSave, 3)
                .Then("the shape ends", ended);
            ASSERT_TRUE(in.Run()) << in.Failed();
            EXPECT_TRUE(ms::test::ShownCommonDialogs().empty());
        }
    });
}

} // namespace
