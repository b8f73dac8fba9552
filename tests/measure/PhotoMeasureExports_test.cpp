// The photo-measure window's exports of what its tools drew: every kind the drawing holds,
// drawn first on a calibrated picture just opened or reverted, is drawn at the size its labels
// read (an angle's arms as long as a line along them would read); the spreadsheet's cells are
// the labels, in every unit.
#include "measure/PhotoMeasureDlg.h"

#include "tests/measure/DialogFixture.h"
#include "tests/measure/LabelTexts.h"
#include "tests/support/DxfCheck.h"

#include "imaging/DibImage.h"
#include "measure/MeasureCanvas.h"
#include "measure/Units.h"
#include "platform/services/Workbook.h"
#include "res/TessaryResource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace mstest;

// The tool commands and the buttons whose menus hold them.
constexpr int kMeasure = IDC_PHOTO_MEASURE, kAuto = IDC_PHOTO_AUTO_MEASURE,
              kPaint = IDC_PHOTO_PAINT;

struct Step {
    enum Kind { Press, Right, Double } kind;
    POINT p;
};
Step P(int x, int y) {
    return {Step::Press, {x, y}};
}
Step R(int x, int y) {
    return {Step::Right, {x, y}};
}
Step D(int x, int y) {
    return {Step::Double, {x, y}};
}

class PhotoMeasureExportsTest : public MeasureDialogTest {
protected:
    void SetUp() override {
        MeasureDialogTest::SetUp();
        g_zoomScale = 1.0;
        g_calibratedZoom = 0.0;
        g_circleLabelCount = 0;
        // The larger capture sizes: 0.08 mm a pixel at magnification 10.
        g_has1600x1200 = 1;
        g_captureWidth = 1600;
        g_captureHeight = 1200;
        fs::copy_file(MS_DXF_LIBRARY, program_ / fs::path(MS_DXF_LIBRARY).filename());
        // Magnification 200 is calibrated to 128: 160 pixels of the picture are 1 mm.
        std::ofstream(program_ / "CalibrationIni.ini", std::ios::binary) << "[200]\r\n200=128\r\n";
        CDibImage image(640, 480, 24);
        image.Clear(255);
        picture_ = ms::FromUtf8((program_ / "Sample_200X_01.bmp").string());
        ASSERT_TRUE(image.SaveToFile(picture_.c_str(), DIBIMAGE_TYPE_BMP));
        ASSERT_TRUE(main_.CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700,
                                   nullptr, nullptr));
    }
    void TearDown() override {
        CloseWindow();
        main_.DestroyWindow();
        MeasureDialogTest::TearDown();
    }
    CPhotoMeasureDlg& Open() {
        CloseWindow();
        window_ = CPhotoMeasureDlg::Open(CString(picture_.c_str()), &main_, main_.m_hWnd);
        EXPECT_NE(window_, nullptr);
        Pump();
        EXPECT_EQ(Text(window_->m_hWnd, IDC_PHOTO_CALIBRATED), u"128.0");
        return *window_;
    }
    void CloseWindow() {
        if (window_ && ::IsWindow(window_->m_hWnd))
            ::DestroyWindow(window_->m_hWnd);
        window_ = nullptr;
        Pump();
    }
    void Draw(int menu, UINT command, const std::vector<Step>& steps) {
        ms::test::ChoosePopupCommand(command);
        Press(window_->m_hWnd, menu);
        CMeasureCanvas* canvas = window_->Canvas();
        ASSERT_NE(canvas, nullptr);
        for (const Step& s : steps) {
            const LPARAM at = MAKELPARAM(s.p.x, s.p.y);
            if (s.kind == Step::Press)
                canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
            else if (s.kind == Step::Right)
                canvas->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
            else
                canvas->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        }
    }
    // The drawing of the canvas's shapes, audited by ezdxf.
    QJsonArray Drawing(const char* name) {
        const fs::path file = program_ / name;
        EXPECT_TRUE(window_->Canvas()->ExportDxf(CString(ms::FromUtf8(file.string()))));
        return ms::test::AuditedDxf(QString::fromStdString(file.string()))["entities"].toArray();
    }

    CWnd main_; // the main window's stand-in
    CPhotoMeasureDlg* window_ = nullptr;
    std::u16string picture_;
};

TEST_F(PhotoMeasureExportsTest, EveryKindDrawnFirstIsDrawnAtTheSizeItsLabelsRead) {
    struct Case {
        const char* name;
        int menu;
        UINT command;
        std::vector<Step> steps;
        std::vector<std::u16string> labels;
        std::vector<double> pixels; // each entity's size in the picture's pixels
    };
    const Case cases[] = {
        {"line", kMeasure, 1249, {P(100, 100), P(260, 100), P(180, 130)}, {u"L:1.000mm"}, {160}},
        {"dot line",
         kMeasure,
         399,
         {P(100, 100), P(100, 300), P(260, 150), P(270, 150)},
         {u"L:1.000mm"},
         {160}},
        {"parallel line",
         kMeasure,
         1309,
         {P(100, 100), P(100, 260), P(120, 150)},
         {u"L:1.000mm"},
         {160}},
        {"continuous line",
         kMeasure,
         1250,
         {P(100, 100), P(260, 100), P(180, 80), P(260, 260), P(270, 280), D(270, 280)},
         {u"1.000mm", u"1.000mm"},
         {320}},
        {"rectangle",
         kMeasure,
         1251,
         {P(100, 100), P(260, 180), P(280, 200)},
         {u"A:0.500mm2", u"W:1.000mm", u"H:0.500mm"},
         {480}},
        {"three-point circle",
         kMeasure,
         1255,
         {P(420, 240), P(340, 320), P(260, 240), P(300, 100)},
         {u"D:1.000mm"},
         {80}},
        {"two circles",
         kMeasure,
         1277,
         {P(240, 160), P(160, 240), P(80, 160), P(160, 96), P(560, 160), P(480, 240), P(400, 160),
          P(480, 96), P(320, 96)},
         {u"D:1.000mm", u"D:1.000mm", u"L:2.000mm"},
         {80, 80, 320}},
        {"angle",
         kMeasure,
         1256,
         {P(260, 200), P(100, 200), P(100, 60), P(150, 150)},
         {u"90.00°"},
         {160, 140}},
        {"four-point angle",
         kMeasure,
         1334,
         {P(100, 100), P(260, 100), P(100, 200), P(100, 340), P(150, 250)},
         {u"90.00°"},
         {160, 140}},
        // No edge in the sections: between their middles.
        {"automatic line spacing",
         kAuto,
         1312,
         {P(100, 100), P(100, 200), P(260, 100), P(260, 200), P(300, 300)},
         {u"L:1.000mm"},
         {160}},
        {"automatic line",
         kAuto,
         1347,
         {P(100, 100), P(100, 260), R(400, 200), P(420, 220)},
         {u"L:1.000mm"},
         {160}},
        {"automatic circle",
         kAuto,
         1317,
         {P(420, 240), P(340, 320), P(260, 240), R(500, 400), P(500, 420)},
         {u"D:1.000mm"},
         {80}},
        {"automatic angle",
         kAuto,
         1316,
         {P(100, 100), P(260, 100), P(100, 200), P(100, 340), P(200, 300)},
         {u"90.00°"},
         {160, 140}},
        {"painted line", kPaint, 1258, {P(100, 100), P(260, 100)}, {}, {160}},
        {"painted rectangle", kPaint, 1261, {P(100, 100), P(260, 180)}, {}, {480}},
        {"painted angle", kPaint, 1260, {P(260, 200), P(100, 200), P(100, 60)}, {}, {160, 140}},
        {"painted circle", kPaint, 1263, {P(420, 240), P(340, 320), P(260, 240)}, {}, {80}},
    };
    const double mmPerPixel = 1.0 / 160.0;
    for (bool reverted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reverted ? ", reverted" : ", opened"));
            CPhotoMeasureDlg& w = Open();
            if (reverted) {
                // A length measured before the revert leaves its magnification behind.
                Draw(kMeasure, 1249, {P(10, 10), P(50, 10), P(30, 30)});
                Press(w.m_hWnd, IDC_PHOTO_REVERT);
                ASSERT_TRUE(w.Canvas()->m_shapes.IsEmpty());
            }
            Draw(c.menu, c.command, c.steps);
            ASSERT_EQ(w.Canvas()->m_shapes.GetSize(), 1);
            const CMeasureRecord& shape = *w.Canvas()->m_shapes.GetAt(0);
            if (!c.labels.empty())
                EXPECT_EQ(LabelTexts(shape.m_labels), c.labels);
            const std::vector<double> sizes = ms::test::EntitySizes(Drawing("first.dxf"));
            ASSERT_EQ(sizes.size(), c.pixels.size());
            for (size_t i = 0; i < sizes.size(); ++i)
                EXPECT_NEAR(sizes[i], c.pixels[i] * mmPerPixel, 1e-9) << i;
            EXPECT_TRUE(MessageBoxes().empty());
        }
    }
}

// The drawing and the spreadsheet carry what the labels read, in the unit the labels use.
TEST_F(PhotoMeasureExportsTest, TheSpreadsheetAndTheDrawingFollowTheLabelsInMil) {
    ms::CopyBounded(g_unitName, 12, u"mil");
    CPhotoMeasureDlg& w = Open();
    Draw(kMeasure, 1334, {P(100, 100), P(260, 100), P(100, 200), P(100, 340), P(150, 250)});
    Draw(kMeasure, 1249, {P(100, 400), P(260, 400), P(180, 430)});
    Draw(kMeasure, 1251, {P(300, 100), P(460, 180), P(480, 200)});
    ASSERT_EQ(w.Canvas()->m_shapes.GetSize(), 3);
    EXPECT_EQ(LabelTexts(w.Canvas()->m_shapes.GetAt(1)->m_labels),
              std::vector<std::u16string>{u"L:39.370mil"});
    EXPECT_EQ(LabelTexts(w.Canvas()->m_shapes.GetAt(2)->m_labels),
              (std::vector<std::u16string>{u"A:775.002mil2", u"W:39.370mil", u"H:19.685mil"}));

    const double milPerPixel = 1000.0 / 25.4 / 160.0;
    const std::vector<double> sizes = ms::test::EntitySizes(Drawing("mil.dxf"));
    const std::vector<double> pixels = {160, 140, 160, 480};
    ASSERT_EQ(sizes.size(), pixels.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_NEAR(sizes[i], pixels[i] * milPerPixel, 1e-9) << i;

    const fs::path sheet = program_ / "mil.xls";
    ASSERT_TRUE(w.Canvas()->ExportToSpreadsheet(CString(ms::FromUtf8(sheet.string()))));
    std::u16string error;
    const auto book = ms::xlsx::Read(ms::FromUtf8(sheet.string()), error);
    ASSERT_TRUE(book.has_value()) << ms::ToUtf8(error);
    const ms::xlsx::Sheet& s = book->sheets[0];
    ASSERT_EQ(s.UsedRows(), 4);
    EXPECT_EQ(s.Cell(1, 7), u"90.00°");
    EXPECT_EQ(s.Cell(2, 1), u"L:39.370mil");
    EXPECT_EQ(s.Cell(3, 4), u"W:39.370mil");
    EXPECT_EQ(s.Cell(3, 5), u"H:19.685mil");
    EXPECT_EQ(s.Cell(3, 6), u"A:775.002mil2");
    EXPECT_TRUE(MessageBoxes().empty());
}

} // namespace
