// The Photo Measure dialog: its layout and fields for a picture and a magnification with a
// stored calibration, a tool chosen from the popup measuring with that calibration, a
// calibration on the canvas stored and handed to the main window, printing without a printer,
// and the empty dialog of a picture that does not load.
#include "wifi_measure/WifiPhotoMeasureDlg.h"

#include "wifi_measure/MeasureItem.h"
#include "wifi_measure/StillMessages.h"

#include "tests/measure/TypedCalibrationLengths.h"
#include "tests/support/MousePaths.h"
#include "tests/support/UnwritablePlaces.h"
#include "tests/support/WaysOut.h"
#include "tests/wifi_measure/PictureFixture.h"

#include "imaging/DibImage.h"
#include "measure/IniTextFile.h"
#include "measure/InputDlgs.h"
#include "platform/services/PrinterService.h"
#include "res/WavenorResource.h"

#include "tests/support/Mouse.h"

#include <QImage>
#include <QProcess>

#include <fstream>
#include <functional>
#include <vector>

namespace {

using namespace mstest;
namespace fs = std::filesystem;

RECT WindowRectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

class PhotoMeasureDlgTest : public PictureViewTest {
protected:
    void SetUp() override {
        PictureViewTest::SetUp();
        CanvasItemStore().DeleteAll();
        g_canvasViewMode = 1;
        g_canvasCalibrating = 0;
        g_calibratedZoom = 0.0;
        g_zoomScale = 1.0;
        ini_ = program_ / "CalibrationIni.ini";
        std::ofstream(ini_) << "[60.0]\r\n60.0=50.0\r\n";
    }
    void TearDown() override {
        CanvasItemStore().DeleteAll();
        PictureViewTest::TearDown();
    }
    std::u16string Picture(const char* name, int width, int height) {
        return PictureViewTest::Picture(name, width, height, RGB(10, 200, 30));
    }
    // The dialog as the main window opens it, run modally with `script` while it shows.
    void Run(const std::u16string& picture, std::function<void(CWifiPhotoMeasureDlg&)> script) {
        CWifiPhotoMeasureDlg dialog(&host_);
        dialog.m_picturePath = picture.c_str();
        dialog.m_magnificationText = magnificationText_;
        dialog.m_calibIniPath = ms::FromUtf8(ini_.string()).c_str();
        dialog.m_printFolder = ms::FromUtf8(program_.string()).c_str();
        dialog.m_calibrationZoom = &calibrationZoom_;
        dialog.SetMainWindow(host_.m_hWnd);
        ms::test::AnswerDialog(IDD_WIFI_PHOTO_MEASURE, [&](HWND) { script(dialog); });
        dialog.DoModal();
    }
    void Click(HWND canvas, int x, int y) {
        SendMessage(canvas, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessage(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(canvas, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // A line of 300 pixels drawn with the line tool and its label placed: the first labels of
    // the shapes the canvas then holds.
    std::vector<std::u16string> DrawLine(CWifiPhotoMeasureDlg& d) {
        const HWND c = d.Canvas()->m_hWnd;
        Click(c, 100, 100);
        Click(c, 400, 100);
        Click(c, 420, 120);
        MeasureStore::Lock lock(CanvasItemStore());
        std::vector<std::u16string> labels;
        for (int i = 0; i < lock.Shapes().GetSize(); ++i)
            labels.push_back(lock.Shapes()[i]->m_labels[0].GetString());
        return labels;
    }

    fs::path ini_;
    double calibrationZoom_ = 0.0;
    // The main window's magnification text, handed to the dialog.
    std::u16string magnificationText_ = u"60.0";
};

TEST_F(PhotoMeasureDlgTest, TheStoredCalibrationOfTheMagnificationMeasuresTheLine) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_MAGNIFICATION), u"60.0");
        EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_CALIBRATED), u"50.0");
        const RECT window = WindowRectOf(d.m_hWnd);
        EXPECT_EQ(window.right - window.left, 647);
        ASSERT_NE(d.Canvas(), nullptr);
        CRect canvas;
        d.Canvas()->GetClientRect(&canvas);
        EXPECT_EQ(canvas.Width(), 640);
        EXPECT_EQ(canvas.Height(), 480);
        // The tool bar's buttons show whole above the canvas, and the canvas in the window.
        RECT placed = WindowRectOf(d.Canvas()->m_hWnd), client{};
        ScreenToClient(d.m_hWnd, reinterpret_cast<POINT*>(&placed));
        ScreenToClient(d.m_hWnd, reinterpret_cast<POINT*>(&placed) + 1);
        GetClientRect(d.m_hWnd, &client);
        EXPECT_LE(placed.bottom, client.bottom);
        for (int id :
             {IDC_WPM_OPEN, IDC_WPM_SAVE, IDC_WPM_PRINT, IDC_WPM_SELECT, IDC_WPM_MEASURE,
              IDC_WPM_SETTING, IDC_WPM_TEXT, IDC_WPM_DELETE, IDC_WPM_MOVE, IDC_WPM_CALIBRATION}) {
            RECT button = WindowRectOf(GetDlgItem(d.m_hWnd, id));
            EXPECT_EQ(button.bottom - button.top, 32) << id;
            POINT bottom{button.left, button.bottom};
            ScreenToClient(d.m_hWnd, &bottom);
            EXPECT_LE(bottom.y, placed.top) << id;
        }
        // The Measure popup offers the nine tools; the line is chosen from it.
        ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
        Press(d.m_hWnd, IDC_WPM_MEASURE);
        ASSERT_FALSE(ms::test::ShownMenus().empty());
        EXPECT_EQ(ms::test::ShownMenus().back().items.size(), 12u); // nine tools, three separators
        EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_TOOL_NAME), u"Line");
        EXPECT_DOUBLE_EQ(g_zoomScale, 50.0);
        EXPECT_EQ(DrawLine(d), std::vector<std::u16string>{u"L:3.830mm"});
    });
    // Closing the dialog discards its measurements.
    MeasureStore::Lock lock(CanvasItemStore());
    EXPECT_TRUE(lock.Shapes().IsEmpty());
}

// The tool names that the language files hold show in the chosen language; the others stay
// the fixed English names.
TEST_F(PhotoMeasureDlgTest, ToolNamesTheLanguageFileHoldsShowInItsLanguage) {
    UseLanguage("German1252.ini");
    const struct {
        UINT command;
        const char16_t* name;
    } cases[] = {
        {ID_WPM_TOOL_RECTANGLE, u"Rechteck"},
        {ID_WPM_TOOL_ANGLE, u"Winkel"},
        {ID_WPM_TOOL_LINE, u"Line"},
    };
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        for (const auto& c : cases) {
            ms::test::ChoosePopupCommand(c.command);
            Press(d.m_hWnd, IDC_WPM_MEASURE);
            EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_TOOL_NAME), c.name) << c.command;
        }
    });
}

TEST_F(PhotoMeasureDlgTest, ACalibrationOnTheCanvasIsShownStoredAndHandedToTheMainWindow) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        Press(d.m_hWnd, IDC_WPM_CALIBRATION);
        EXPECT_EQ(g_canvasCalibrating, 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.m_hWnd, IDC_WPM_CALIBRATION)));
        ms::test::AnswerDialog(IDD_WIFI_CALIBRATION, [](HWND dialog) {
            SetDlgItemText(dialog, IDC_WC_DISTANCE, u"2");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        const HWND c = d.Canvas()->m_hWnd;
        Click(c, 100, 100);
        Click(c, 400, 100); // 300 px: 300 x 0.0638297 x 10 / 2 = 95.74
        Pump();
        Click(c, 420, 120);
        EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_CALIBRATED), u"95.7");
        EXPECT_EQ(g_canvasCalibrating, 0);
    });
    Pump();
    EXPECT_NEAR(g_calibratedZoom, 95.744680851, 1e-6);
    EXPECT_DOUBLE_EQ(calibrationZoom_, 60.0); // made under the magnification typed
    double stored = 0.0;
    ASSERT_TRUE(ReadCalibration(ms::FromUtf8(ini_.string()).c_str(), u"60.0", stored));
    EXPECT_NEAR(stored, 95.744680851, 1e-6);
    EXPECT_EQ(host_.stored, 1);
}

// Calibration pressed, then the window left before its line (Alt+F4, the window manager's
// close, each confirmed): the calibration ends with the window. The next window measures with
// the stored calibration, and its first line is a measurement, not a calibration.
TEST_F(PhotoMeasureDlgTest, ACalibrationLeftUnfinishedEndsWithItsWindow) {
    using ms::test::WayOut;
    for (WayOut way : {WayOut::AltF4, WayOut::WindowClose}) {
        SCOPED_TRACE(ms::test::NameOf(way));
        ms::test::ResetSeams();
        CanvasItemStore().DeleteAll();
        Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
            Press(d.m_hWnd, IDC_WPM_CALIBRATION);
            ASSERT_EQ(g_canvasCalibrating, 1);
            ms::test::AnswerMessageBox(IDYES); // "Are you sure to close?"
            ms::test::LeaveBy(d.m_hWnd, way);
            EXPECT_TRUE(ms::test::PumpUntil([&] { return !IsWindowVisible(d.m_hWnd); }));
        });
        ASSERT_FALSE(ms::test::ShownLog().empty());
        EXPECT_EQ(g_canvasCalibrating, 0);
        ms::test::PressInDialog(IDD_WIFI_CALIBRATION, IDCANCEL); // would it come, not to hang
        Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
            ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
            Press(d.m_hWnd, IDC_WPM_MEASURE);
            EXPECT_DOUBLE_EQ(g_zoomScale, 50.0);
            EXPECT_EQ(DrawLine(d), std::vector<std::u16string>{u"L:3.830mm"});
        });
        for (const auto& shown : ms::test::ShownLog())
            EXPECT_NE(shown.templateId, static_cast<UINT>(IDD_WIFI_CALIBRATION));
    }
}

// The millimetres typed for a calibration line of 300 pixels against what the calibration file
// keeps under "60.0" (50.0 before): a comma is a decimal mark, and a length that is no number
// above 0, or whose calibration would show as 0.0, is refused with the dialog kept open and
// nothing stored.
TEST_F(PhotoMeasureDlgTest, ATypedCalibrationLengthAgainstTheCalibrationStored) {
    for (const auto& c : mstest::kTypedCalibrationLengths) {
        const std::string what = ms::ToUtf8(c.typed);
        ms::test::ResetSeams();
        std::ofstream(ini_, std::ios::binary) << "[60.0]\r\n60.0=50.0\r\n";
        Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
            Press(d.m_hWnd, IDC_WPM_CALIBRATION);
            ms::test::AnswerDialog(IDD_WIFI_CALIBRATION, [&](HWND dialog) {
                SetDlgItemText(dialog, IDC_WC_DISTANCE, c.typed);
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            });
            const HWND canvas = d.Canvas()->m_hWnd;
            Click(canvas, 100, 100);
            Click(canvas, 400, 100);
            Pump();
            Click(canvas, 420, 120);
        });
        Pump();
        std::ifstream in(ini_, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        const std::string head = "[60.0]\r\n60.0=";
        ASSERT_EQ(file.rfind(head, 0), 0u) << what;
        const std::string stored = file.substr(head.size());
        if (c.length == 0)
            EXPECT_EQ(stored, "50.0\r\n") << what;
        else
            EXPECT_NEAR(std::strtod(stored.c_str(), nullptr), 300 * 0.063829787234 * 10 / c.length,
                        1e-6)
                << what;
        EXPECT_EQ(MessageBoxes(), c.length == 0
                                      ? std::vector<std::u16string>{u"Please enter digital!"}
                                      : std::vector<std::u16string>{})
            << what;
        // A refused length leaves the dialog open for another.
        for (const ms::test::Shown& shown : ms::test::ShownLog())
            if (shown.kind == ms::test::Shown::Dialog && shown.templateId == IDD_WIFI_CALIBRATION)
                EXPECT_EQ(shown.leftOpen, c.length == 0) << what;
    }
}

// An entry of 0 or less (or one that shows as 0.0), one that is no plain decimal, or one
// beyond the largest calibration (a number of 306 digits, where a pixel would read nothing)
// counts as no calibration: the field shows the magnification and a line measures at it
// (300 px at 60: 3.191 mm).
TEST_F(PhotoMeasureDlgTest, AStoredCalibrationThatIsNoMagnificationCountsAsNone) {
    const std::string huge = "1" + std::string(305, '0') + ".0";
    for (const std::string& entry :
         {std::string("0.0"), std::string("-1"), std::string("0.00000000000000000064"),
          std::string("1e308"), std::string("5000000.0"), huge}) {
        std::ofstream(ini_, std::ios::binary) << "[60.0]\r\n60.0=" << entry << "\r\n";
        CanvasItemStore().DeleteAll();
        Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
            EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_CALIBRATED), u"60.0") << entry;
            ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
            Press(d.m_hWnd, IDC_WPM_MEASURE);
            EXPECT_DOUBLE_EQ(g_zoomScale, 60.0) << entry;
            const HWND c = d.Canvas()->m_hWnd;
            Click(c, 100, 100);
            Click(c, 400, 100);
            Click(c, 420, 120);
            MeasureStore::Lock lock(CanvasItemStore());
            ASSERT_EQ(lock.Shapes().GetSize(), 1);
            EXPECT_EQ(std::u16string(lock.Shapes()[0]->m_labels[0].GetString()), u"L:3.191mm")
                << entry;
        });
    }
}

// The magnification as the main window hands it over: digits with at most one point, as long
// as the field holds. Any other text is refused with "Please input the zoomIn scale!" by a
// tool and by the calibration, so it neither measures nor names a calibration. For each: what
// a line of 300 pixels reads and the section its calibration is stored under.
TEST_F(PhotoMeasureDlgTest, OnlyADecimalMagnificationMeasuresAndNamesACalibration) {
    const struct {
        const char16_t* handed;
        const char16_t* line; // null: refused
        const char* section;
    } cases[] = {
        {u"200", u"L:0.957mm", "[200.0]"}, {u"200.5", u"L:0.955mm", "[200.5]"},
        {u"1e308", nullptr, nullptr},      {u"1,5", nullptr, nullptr},
        {u"abc", nullptr, nullptr},        {u"0", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ms::ToUtf8(c.handed));
        fs::remove(ini_);
        CanvasItemStore().DeleteAll();
        ms::test::ResetSeams();
        g_canvasCalibrating = 0;
        magnificationText_ = c.handed;
        Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
            EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_MAGNIFICATION), c.handed);
            const HWND canvas = d.Canvas()->m_hWnd;
            ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
            Press(d.m_hWnd, IDC_WPM_MEASURE);
            for (int x : {100, 400, 420})
                Click(canvas, x, 100);
            {
                MeasureStore::Lock lock(CanvasItemStore());
                ASSERT_EQ(lock.Shapes().GetSize(), c.line ? 1 : 0);
                if (c.line)
                    EXPECT_EQ(std::u16string(lock.Shapes()[0]->m_labels[0].GetString()), c.line);
            }
            Press(d.m_hWnd, IDC_WPM_CALIBRATION);
            if (c.section) {
                ms::test::AnswerDialog(IDD_WIFI_CALIBRATION, [](HWND dialog) {
                    SetDlgItemText(dialog, IDC_WC_DISTANCE, u"25.4");
                    SendMessage(dialog, WM_COMMAND, IDOK, 0);
                });
                Click(canvas, 100, 200);
                Click(canvas, 400, 200);
                Pump();
                Click(canvas, 420, 220);
            }
        });
        Pump();
        const std::vector<std::u16string> boxes = MessageBoxes();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), u"Please input the zoomIn scale!"),
                  c.line ? 0 : 2);
        std::ifstream in(ini_, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        if (c.section)
            EXPECT_EQ(file.rfind(c.section, 0), 0u) << file;
        else
            EXPECT_EQ(file, "");
    }
}

TEST_F(PhotoMeasureDlgTest, MaximisingAsksForUnsavedMeasurementsAndRebuildsTheCanvasAtActualSize) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        SendMessage(d.m_hWnd, WM_COMMAND, ID_WPM_TOOL_LINE, 0);
        const HWND c = d.Canvas()->m_hWnd;
        Click(c, 100, 100);
        Click(c, 300, 100);
        Click(c, 320, 120);
        // Any other change of size (the window manager's) keeps the canvas and its items.
        SetWindowPos(d.m_hWnd, nullptr, 0, 0, 700, 560, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(d.Canvas()->m_hWnd, c);
        EXPECT_TRUE(d.Canvas()->HasItems());
        // Yes saves instead (the save is cancelled here) and the window stays as it is.
        ms::test::AnswerMessageBox(IDYES);
        ms::test::CancelCommonDialog();
        SendMessage(d.m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        EXPECT_FALSE(IsZoomed(d.m_hWnd));
        EXPECT_EQ(d.Canvas()->m_hWnd, c);
        // No lets it go: a new canvas at actual size, without the old measurements.
        ms::test::AnswerMessageBox(IDNO);
        SendMessage(d.m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        Pump();
        EXPECT_EQ(g_canvasViewMode, 2);
        ASSERT_NE(d.Canvas(), nullptr);
        EXPECT_FALSE(d.Canvas()->HasItems());
        EXPECT_TRUE(d.Canvas()->HasPicture());
    });
    EXPECT_EQ(MessageBoxes(),
              (std::vector<std::u16string>{u"Save changes to...", u"Save changes to..."}));
    g_canvasViewMode = 1;
}

// A maximise or a restore builds the canvas anew, without its measurements; the tool bar stays
// as it was, and the new canvas measures with the tool and mode it shows.
TEST_F(PhotoMeasureDlgTest, TheCanvasOfAMaximisedOrRestoredWindowMeasuresWithTheToolChosen) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        const auto resize = [&](UINT command) {
            if (d.Canvas()->HasItems())
                ms::test::AnswerMessageBox(IDNO);
            SendMessage(d.m_hWnd, WM_SYSCOMMAND, command, 0);
            Pump();
            ASSERT_NE(d.Canvas(), nullptr);
            EXPECT_FALSE(d.Canvas()->HasItems());
        };
        ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
        Press(d.m_hWnd, IDC_WPM_MEASURE);
        const std::vector<std::u16string> fitted = DrawLine(d);
        ASSERT_EQ(fitted.size(), 1u);
        for (const UINT command : {SC_MAXIMIZE, SC_RESTORE}) {
            SCOPED_TRACE(command == SC_MAXIMIZE ? "maximised" : "restored");
            resize(command);
            EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_TOOL_NAME), u"Line");
            EXPECT_EQ(DrawLine(d), fitted);
        }
        // The four-point angle selects its angles in twos, also after the change.
        ms::test::ChoosePopupCommand(ID_WPM_TOOL_FOUR_POINT_ANGLE);
        Press(d.m_hWnd, IDC_WPM_MEASURE);
        resize(SC_MAXIMIZE);
        EXPECT_EQ(d.Canvas()->m_tool, TOOL_FOUR_POINT_ANGLE);
        EXPECT_EQ(d.Canvas()->m_toolMode, 1);
    });
    g_canvasViewMode = 1;
}

// Before a tool is chosen every way of the mouse over the canvas, on the picture, on its edges
// or beside it, fitted and at actual size, leaves it as it was: no item, no label or shape
// waiting, the mouse free, nothing shown. The canvas starts with the select tool.
TEST_F(PhotoMeasureDlgTest, EveryMousePathBeforeAToolIsChosenLeavesTheCanvasAsItWas) {
    Run(Picture("paths.png", 320, 240), [&](CWifiPhotoMeasureDlg& d) {
        for (const bool maximised : {false, true}) {
            SCOPED_TRACE(maximised ? "actual size" : "fitted");
            if (maximised) {
                SendMessage(d.m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                Pump();
            }
            CWifiMeasureCanvas* c = d.Canvas();
            ASSERT_NE(c, nullptr);
            ASSERT_TRUE(c->HasPicture());
            EXPECT_EQ(g_canvasViewMode, maximised ? 2 : 1);
            const SIZE shown = c->ShownSize();
            CRect client;
            c->GetClientRect(&client);
            const std::vector<POINT> points =
                ms::test::PointsOverPicture(RECT{0, 0, shown.cx, shown.cy}, client);
            ASSERT_EQ(points.size(), maximised ? 4u : 3u);
            ms::test::SendEveryMousePath(c->m_hWnd, points, [&] {
                EXPECT_FALSE(c->HasItems());
                EXPECT_EQ(c->Session().Shape(), SHAPE_NONE);
                EXPECT_EQ(c->LabelItem(), -1);
                EXPECT_FALSE(c->Moving());
                EXPECT_EQ(c->m_tool, TOOL_SELECT);
                EXPECT_TRUE(MessageBoxes().empty());
            });
            EXPECT_EQ(d.Canvas(), c);
        }
    });
    EXPECT_TRUE(ms::test::ShownCommonDialogs().empty());
    g_canvasViewMode = 1;
}

// A change of view reads the picture again; once its file is gone, the new view shows the
// picture the canvas showed, and says nothing.
TEST_F(PhotoMeasureDlgTest, WithoutItsFileTheOtherViewShowsThePictureShown) {
    Run(Picture("gone.png", 320, 240), [&](CWifiPhotoMeasureDlg& d) {
        ASSERT_NE(d.Canvas(), nullptr);
        fs::remove(program_ / "gone.png");
        for (const bool maximised : {true, false}) {
            SCOPED_TRACE(maximised ? "maximised" : "restored");
            SendMessage(d.m_hWnd, WM_SYSCOMMAND, maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
            Pump();
            EXPECT_EQ(g_canvasViewMode, maximised ? 2 : 1);
            ASSERT_NE(d.Canvas(), nullptr);
            EXPECT_TRUE(d.Canvas()->HasPicture());
            EXPECT_EQ(d.Canvas()->ImageWidth(), 320);
        }
    });
    EXPECT_TRUE(MessageBoxes().empty());
    g_canvasViewMode = 1;
}

// Open reads the new picture before anything of the open one goes: a file that gives no picture
// is said, and the picture shown, its measurements and the path printed stay; one that loads
// replaces them.
TEST_F(PhotoMeasureDlgTest, OpenReplacesThePictureAndItsMeasurementsOnlyWithOneThatLoads) {
    const std::u16string first = Picture("first.png", 640, 480);
    const std::u16string other = PictureViewTest::Picture("other.png", 1280, 1024, RGB(200, 0, 0));
    std::ofstream(program_ / "junk.png") << "not a picture";
    {
        std::ifstream whole(program_ / "other.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(program_ / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    std::ofstream(program_ / "notes.txt") << "text";
    Run(first, [&](CWifiPhotoMeasureDlg& d) {
        SendMessage(d.m_hWnd, WM_COMMAND, ID_WPM_TOOL_LINE, 0);
        const HWND c = d.Canvas()->m_hWnd;
        Click(c, 100, 100);
        Click(c, 300, 100);
        Click(c, 320, 120);
        ASSERT_TRUE(d.Canvas()->HasItems());
        for (const char* name : {"junk.png", "cut.png", "missing.png", "notes.txt"}) {
            SCOPED_TRACE(name);
            const std::size_t boxes = MessageBoxes().size();
            ms::test::AnswerMessageBox(IDNO); // "Save changes to...": go on without saving
            ms::test::AnswerFileDialog(PathOf(name));
            Press(d.m_hWnd, IDC_WPM_OPEN);
            const std::vector<std::u16string> said = MessageBoxes();
            ASSERT_EQ(said.size(), boxes + 2);
            EXPECT_EQ(said.back(), u"Can not Open file");
            ASSERT_NE(d.Canvas(), nullptr);
            EXPECT_EQ(d.Canvas()->m_hWnd, c);
            EXPECT_TRUE(d.Canvas()->HasPicture());
            EXPECT_EQ(d.Canvas()->ImageWidth(), 640);
            EXPECT_EQ(std::u16string(d.m_picturePath.GetString()), first);
            {
                MeasureStore::Lock lock(CanvasItemStore());
                EXPECT_EQ(lock.Shapes().GetSize(), 1);
            }
            // The window still shows the picture (green), not the empty canvas's grey.
            const QImage shown = ms::test::GrabWindow(c);
            ASSERT_FALSE(shown.isNull());
            const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
            EXPECT_EQ(qGreen(middle), 200);
            EXPECT_EQ(qRed(middle), 10);
        }
        ms::test::AnswerMessageBox(IDNO);
        ms::test::AnswerFileDialog(other);
        Press(d.m_hWnd, IDC_WPM_OPEN);
        ASSERT_NE(d.Canvas(), nullptr);
        EXPECT_EQ(d.Canvas()->ImageWidth(), 1280);
        EXPECT_FALSE(d.Canvas()->HasItems());
        EXPECT_EQ(std::u16string(d.m_picturePath.GetString()), other);
    });
}

// The picture counts as saved while what Save would write is what it wrote: any change the saved
// picture would show (the selection is drawn red there) brings the question back before Open
// drops the measurements, and nothing done since asks nothing.
TEST_F(PhotoMeasureDlgTest, AChangeAfterSaveMakesOpenAskAgain) {
    using Step = std::function<void(CWifiPhotoMeasureDlg&)>;
    const auto line = [this](CWifiPhotoMeasureDlg& d, int y) {
        SendMessage(d.m_hWnd, WM_COMMAND, ID_WPM_TOOL_LINE, 0);
        const HWND c = d.Canvas()->m_hWnd;
        Click(c, 100, y);
        Click(c, 300, y);
        Click(c, 320, y + 20);
    };
    const auto select = [this](int y) {
        return [this, y](CWifiPhotoMeasureDlg& d) {
            Press(d.m_hWnd, IDC_WPM_SELECT);
            Click(d.Canvas()->m_hWnd, 200, y);
        };
    };
    const struct {
        const char* change;
        Step before; // before the save
        Step after;
        bool asks;
    } cases[] = {
        {"nothing", {}, [](CWifiPhotoMeasureDlg&) {}, false},
        {"a line", {}, [line](CWifiPhotoMeasureDlg& d) { line(d, 400); }, true},
        {"a text",
         {},
         [this](CWifiPhotoMeasureDlg& d) {
             ms::test::AnswerDialog(IDD_WIFI_TEXT, [](HWND dialog) {
                 SetDlgItemText(dialog, IDC_WT_EDIT, u"later");
                 SendMessage(dialog, WM_COMMAND, IDOK, 0);
             });
             Press(d.m_hWnd, IDC_WPM_TEXT);
             Click(d.Canvas()->m_hWnd, 200, 200);
         },
         true},
        {"a line selected", {}, select(100), true},
        {"a line deleted", select(300),
         [](CWifiPhotoMeasureDlg& d) {
             ms::test::AnswerMessageBox(IDYES);
             Press(d.m_hWnd, IDC_WPM_DELETE);
         },
         true},
        {"a line moved", select(100),
         [this](CWifiPhotoMeasureDlg& d) {
             Press(d.m_hWnd, IDC_WPM_MOVE);
             Click(d.Canvas()->m_hWnd, 250, 200);
         },
         true},
    };
    const std::u16string first = Picture("first.png", 640, 480);
    const std::u16string other = PictureViewTest::Picture("other.png", 320, 240, RGB(200, 0, 0));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ms::test::ResetSeams();
        CanvasItemStore().DeleteAll();
        const std::string saved = "saved" + std::to_string(++n) + ".png";
        Run(first, [&](CWifiPhotoMeasureDlg& d) {
            ASSERT_NE(d.Canvas(), nullptr);
            line(d, 100);
            line(d, 300);
            if (c.before)
                c.before(d);
            ms::test::AnswerFileDialog(PathOf(saved.c_str()));
            Press(d.m_hWnd, IDC_WPM_SAVE);
            ASSERT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Save successfully!"});
            ms::test::ResetSeams();
            c.after(d);
            ASSERT_TRUE(d.Canvas()->HasItems());
            std::vector<std::u16string> expected = MessageBoxes();
            if (c.asks) {
                expected.push_back(u"Save changes to...");
                ms::test::AnswerMessageBox(IDNO);
            }
            ms::test::AnswerFileDialog(other);
            Press(d.m_hWnd, IDC_WPM_OPEN);
            EXPECT_EQ(MessageBoxes(), expected);
            ASSERT_NE(d.Canvas(), nullptr);
            EXPECT_EQ(std::u16string(d.m_picturePath.GetString()), other);
            EXPECT_FALSE(d.Canvas()->HasItems());
        });
    }
}

// While a shape waits for its next click the cursor is held on the picture: the operator's
// press on a tool bar button beside it (Save) presses nothing and becomes no point of the
// shape, a label carried there stays on the picture, also after a calibration's dialog; once
// the label is placed the button works. Choosing another tool meanwhile (by the keyboard)
// settles what waits as every measuring view does: the line stays, its label where it was shown.
TEST_F(PhotoMeasureDlgTest, AShapeWaitingForItsClickKeepsTheToolBarsPressesOffThePicture) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        CWifiMeasureCanvas& canvas = *d.Canvas();
        QWidget* picture = ms::WidgetOf(canvas.m_hWnd);
        QWidget* save = ms::WidgetOf(GetDlgItem(d.m_hWnd, IDC_WPM_SAVE));
        ASSERT_TRUE(picture && save);
        const auto click = [](QWidget* w, QPoint at) {
            ms::test::SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            ms::test::SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            ms::test::SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            Pump();
        };
        const QPoint onSave = save->rect().center();
        const auto label = [&] {
            MeasureStore::Lock lock(CanvasItemStore());
            const CMeasureRecord* item = lock.Shapes().GetAt(canvas.LabelItem());
            return item ? item->m_points.back() : POINT{-1, -1};
        };
        const auto onPicture = [](POINT p) {
            return p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480;
        };
        const auto drawLine = [&] {
            click(picture, QPoint(100, 100));
            // A half-drawn line: the press on Save does not end it.
            click(save, onSave);
            EXPECT_EQ(canvas.Session().Next(), 1);
            EXPECT_EQ(canvas.LabelItem(), -1);
            click(picture, QPoint(400, 100));
            ASSERT_GE(canvas.LabelItem(), 0);
        };
        const auto pressSaveWhileTheLabelWaits = [&] {
            ms::test::SendMouse(save, QEvent::MouseMove, onSave, Qt::NoButton, Qt::NoButton);
            Pump();
            EXPECT_TRUE(onPicture(label())) << label().x << "," << label().y;
            click(save, onSave);
            EXPECT_GE(canvas.LabelItem(), 0);
            EXPECT_TRUE(onPicture(label())) << label().x << "," << label().y;
            EXPECT_TRUE(ms::test::ShownCommonDialogs().empty());
        };

        ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
        Press(d.m_hWnd, IDC_WPM_MEASURE);
        drawLine();
        pressSaveWhileTheLabelWaits();
        click(picture, QPoint(420, 120));
        EXPECT_EQ(canvas.LabelItem(), -1);
        EXPECT_NE(GetCapture(), canvas.m_hWnd);
        // The label placed, Save opens its dialog (cancelled).
        click(save, onSave);
        EXPECT_EQ(ms::test::ShownCommonDialogs().size(), 1u);
        ms::test::ResetSeams();

        // After a calibration's dialog the label waits on the picture as before.
        ms::test::AnswerDialog(IDD_WIFI_CALIBRATION, [](HWND dialog) {
            SetDlgItemText(dialog, IDC_WC_DISTANCE, u"3");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        Press(d.m_hWnd, IDC_WPM_CALIBRATION);
        drawLine();
        Pump();
        RECT clip{}, shown{};
        GetClipCursor(&clip);
        GetWindowRect(canvas.m_hWnd, &shown);
        EXPECT_EQ(clip.left, shown.left);
        EXPECT_EQ(clip.top, shown.top);
        EXPECT_EQ(clip.right, shown.left + 640);
        EXPECT_EQ(clip.bottom, shown.top + 480);
        pressSaveWhileTheLabelWaits();
        click(picture, QPoint(420, 120));
        {
            MeasureStore::Lock lock(CanvasItemStore());
            ASSERT_EQ(lock.Shapes().GetSize(), 2);
            EXPECT_EQ(std::u16string(lock.Shapes()[1]->m_labels[0].GetString()), u"L:3.000mm");
            EXPECT_EQ(lock.Shapes()[1]->m_points.back().x, 420);
            EXPECT_EQ(lock.Shapes()[1]->m_points.back().y, 120);
        }

        // Another tool chosen while a label waits: the line stays, its label where it was
        // shown, and the mouse is free.
        ms::test::ChoosePopupCommand(ID_WPM_TOOL_LINE);
        Press(d.m_hWnd, IDC_WPM_MEASURE);
        drawLine();
        const POINT waited = label();
        Press(d.m_hWnd, IDC_WPM_SELECT);
        EXPECT_EQ(canvas.LabelItem(), -1);
        EXPECT_EQ(canvas.Session().Shape(), SHAPE_NONE);
        EXPECT_NE(GetCapture(), canvas.m_hWnd);
        GetClipCursor(&clip);
        EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
        click(picture, QPoint(50, 400));
        MeasureStore::Lock lock(CanvasItemStore());
        ASSERT_EQ(lock.Shapes().GetSize(), 3);
        EXPECT_EQ(lock.Shapes()[2]->m_points.back().x, waited.x);
        EXPECT_EQ(lock.Shapes()[2]->m_points.back().y, waited.y);
    });
}

// A Save that cannot write its file says where and why after "Save fail", as a failed snapshot
// does: a folder that is read-only or missing, a disk that fills. The picture stays unsaved.
TEST_F(PhotoMeasureDlgTest, ASaveThatCannotWriteSaysWhereAndWhy) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the writer
        return;
    const auto places = mstest::UnwritablePlaces(program_ / "places");
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        ASSERT_NE(d.Canvas(), nullptr);
        mstest::ExpectSaveSaysWhereAndWhy(places, "out.png", u"Save fail",
                                          [&](const std::u16string& path) {
                                              ms::test::ResetSeams();
                                              ms::test::AnswerFileDialog(path);
                                              Press(d.m_hWnd, IDC_WPM_SAVE);
                                              EXPECT_FALSE(d.Canvas()->Saved());
                                              return MessageBoxes();
                                          });
    });
    mstest::MakeWritable(places);
}

// A Save to a name of a type the canvas does not write writes nothing and says which it writes.
TEST_F(PhotoMeasureDlgTest, ASaveToATypeItDoesNotWriteSaysTheTypesItWrites) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        for (const char* name : {"out.bmp", "out.jpeg"}) {
            ms::test::ResetSeams();
            const std::u16string path = ms::FromUtf8((program_ / name).string());
            ms::test::AnswerFileDialog(path);
            Press(d.m_hWnd, IDC_WPM_SAVE);
            EXPECT_FALSE(fs::exists(program_ / name));
            EXPECT_EQ(MessageBoxes(),
                      std::vector<std::u16string>{
                          u"Save fail\n" + path +
                          u"\nOnly these types of file can be written: .png, .jpg"});
        }
    });
}

TEST_F(PhotoMeasureDlgTest, TheTextButtonAddsAnAnnotationThatAClickSets) {
    Run(Picture("p.png", 640, 480), [&](CWifiPhotoMeasureDlg& d) {
        const HWND c = d.Canvas()->m_hWnd;
        ms::test::AnswerDialog(IDD_WIFI_TEXT, [](HWND dialog) {
            SetDlgItemText(dialog, IDC_WT_EDIT, u"Sample 1");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        Press(d.m_hWnd, IDC_WPM_TEXT);
        SendMessage(c, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
        Click(c, 200, 150);
        MeasureStore::Lock lock(CanvasItemStore());
        ASSERT_EQ(lock.Shapes().GetSize(), 1);
        const CMeasureRecord& text = *lock.Shapes()[0];
        EXPECT_EQ(text.m_kind, 4);
        EXPECT_EQ(std::u16string(text.m_labels[0].GetString()), u"Sample 1");
        EXPECT_EQ(text.m_points[0].x, 200);
        EXPECT_EQ(text.m_points[1].y, 210);
    });
}

TEST_F(PhotoMeasureDlgTest, PrintingGivesOnePageThatShowsThePictureOverThePrintableArea) {
    const fs::path pdf = program_ / "printed.pdf";
    ms::test::PrintToPdf(ms::FromUtf8(pdf.string()), 50);
    Run(Picture("p.png", 640, 480),
        [&](CWifiPhotoMeasureDlg& d) { Press(d.m_hWnd, IDC_WPM_PRINT); });
    EXPECT_TRUE(MessageBoxes().empty());
    ASSERT_EQ(ms::test::PrintedDocuments().size(), 1u);
    EXPECT_TRUE(ms::test::PrintedDocuments()[0].ok);
    EXPECT_EQ(ms::test::PrintedDocuments()[0].pages, 1);
    EXPECT_EQ(ms::test::PrintedDocuments()[0].name,
              ms::FromUtf8((program_ / "print.bmp").string()));
    QProcess::execute("pdftoppm", {"-r", "20", "-png", QString::fromStdString(pdf.string()),
                                   QString::fromStdString((program_ / "page").string())});
    const QImage page(QString::fromStdString((program_ / "page-1.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(fs::exists(program_ / "page-2.png"));
    // The picture's green fills the page's middle.
    const QRgb middle = page.pixel(page.width() / 2, page.height() / 2);
    EXPECT_LT(std::abs(qRed(middle) - 10), 40);
    EXPECT_LT(std::abs(qGreen(middle) - 200), 40);
    EXPECT_LT(std::abs(qBlue(middle) - 30), 40);
}

TEST_F(PhotoMeasureDlgTest, WithoutAPrinterTheMessageShowsAndPrintBmpStaysBehind) {
    ms::test::PrintWithoutPrinter();
    Run(Picture("p.png", 640, 480),
        [&](CWifiPhotoMeasureDlg& d) { Press(d.m_hWnd, IDC_WPM_PRINT); });
    EXPECT_EQ(MessageBoxes(), (std::vector<std::u16string>{u"No printer found!"}));
    CDibImage copy(ms::FromUtf8((program_ / "print.bmp").string()).c_str(), DIBIMAGE_TYPE_BMP);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetWidth(), 640u);
    EXPECT_EQ(copy.GetHeight(), 480u);
    // The file itself is 24-bit: its header's bit count.
    std::ifstream file(program_ / "print.bmp", std::ios::binary);
    char header[30] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(
        static_cast<unsigned char>(header[28]) | (static_cast<unsigned char>(header[29]) << 8), 24);
}

TEST_F(PhotoMeasureDlgTest, AJobThePrinterRefusesIsSaid) {
    // The printer's output cannot be written: the job fails at its end.
    ms::test::PrintToPdf(ms::FromUtf8((program_ / "missing" / "printed.pdf").string()), 50);
    Run(Picture("p.png", 640, 480),
        [&](CWifiPhotoMeasureDlg& d) { Press(d.m_hWnd, IDC_WPM_PRINT); });
    EXPECT_EQ(MessageBoxes(), (std::vector<std::u16string>{u"Print failed!"}));
    ASSERT_EQ(ms::test::PrintedDocuments().size(), 1u);
    EXPECT_FALSE(ms::test::PrintedDocuments()[0].ok);
}

TEST_F(PhotoMeasureDlgTest, APictureThatDoesNotLoadShowsTheEmptyDialogWhoseCommandsDoNothing) {
    std::ofstream(program_ / "broken.png") << "not a picture";
    Run(ms::FromUtf8((program_ / "broken.png").string()), [&](CWifiPhotoMeasureDlg& d) {
        EXPECT_EQ(d.Canvas(), nullptr);
        EXPECT_TRUE(IsWindowVisible(d.m_hWnd));
        for (int id : {IDC_WPM_OPEN, IDC_WPM_SAVE, IDC_WPM_SELECT, IDC_WPM_TEXT, IDC_WPM_DELETE,
                       IDC_WPM_MOVE, IDC_WPM_CALIBRATION})
            Press(d.m_hWnd, id);
        SendMessage(d.m_hWnd, WM_COMMAND, ID_WPM_TOOL_LINE, 0);
        EXPECT_EQ(g_canvasCalibrating, 0);
        EXPECT_EQ(Text(d.m_hWnd, IDC_WPM_CALIBRATED), u"");
    });
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_TRUE(ms::test::ShownCommonDialogs().empty());
    for (const ms::test::Shown& s : ms::test::ShownLog())
        EXPECT_EQ(s.templateId, static_cast<UINT>(IDD_WIFI_PHOTO_MEASURE));
}

} // namespace
