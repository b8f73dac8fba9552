// The main window's export buttons, driven headless: the save dialogs they ask, the busy state
// that ends on every way out, the DXF drawing of the live shapes (preview coordinates flipped
// with the preview height), the refusals, and a picture that could not be made stopping the
// spreadsheet and report exports with an older file left as it was.
#include "capture/GrabberCallbacks.h"
#include "capture/LiveShapes.h"
#include "kit/SaveFolders.h"
#include "shell/MicroscopeDlg.h"

#include "measure/MeasureRecords.h"
#include "measure/Units.h"

#include "platform/win/core/WString.h"
#include "platform/win/dialogs/DialogSeams.h"
#include "platform/win/window/TestSeams.h"
#include "res/TessaryResource.h"

#include "tests/shell/StartupPrompt.h"
#include "tests/support/DrawnEllipses.h"
#include "tests/support/DxfCheck.h"
#include "tests/support/Pump.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

QByteArray Bytes(const fs::path& path) {
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entities of a drawing as ezdxf reads them; its audit finds nothing.
QJsonArray Entities(const fs::path& file) {
    return ms::test::AuditedDxf(QString::fromStdString(file.string()))["entities"].toArray();
}

void ExpectLine(const QJsonObject& line, double x1, double y1, double x2, double y2) {
    EXPECT_EQ(line["type"], "LINE");
    const QJsonArray p = line["points"].toArray();
    ASSERT_EQ(p.size(), 2);
    EXPECT_NEAR(p[0].toArray()[0].toDouble(), x1, 1e-6);
    EXPECT_NEAR(p[0].toArray()[1].toDouble(), y1, 1e-6);
    EXPECT_NEAR(p[1].toArray()[0].toDouble(), x2, 1e-6);
    EXPECT_NEAR(p[1].toArray()[1].toDouble(), y2, 1e-6);
}

class MainExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        ms::test::ResetSeams();
        g_hInstance = GetModuleHandle(nullptr);
        program_ = mstest::NewProgramDir(mstest::ProgramFiles::None);
        out_ = mstest::Home() / ("out-" + std::to_string(++counter_));
        fs::create_directories(out_);
        DeleteAllLiveShapes();
    }
    void TearDown() override {
        if (dlg_ && dlg_->m_hWnd)
            dlg_->DestroyWindow();
        dlg_.reset();
        ms::test::Pump(6);
        DeleteAllLiveShapes();
        ms::test::ResetSeams();
    }
    // The main window with or without the DXF library in its program folder.
    void Open(bool withDxfLibrary) {
        if (withDxfLibrary)
            fs::copy_file(MS_DXF_LIBRARY, program_ / fs::path(MS_DXF_LIBRARY).filename());
        dlg_ = std::make_unique<CMicroscopeDlg>();
        ASSERT_TRUE(mstest::CreateMainWindowPastItsPrompt(*dlg_));
        // The capture format and unit of the drawing's coordinates.
        g_has1600x1200 = 0;
        g_captureWidth = 640;
        g_captureHeight = 480;
        ms::CopyBounded(g_unitName, 12, u"mm");
        g_decimalPlaces = 3;
    }
    void AddLiveShape(int kind, std::vector<POINT> points, std::vector<CString> labels = {}) {
        auto r = std::make_unique<CMeasureRecord>();
        r->m_kind = kind;
        r->m_points = std::move(points);
        r->m_labels = std::move(labels);
        LiveListsLock lock;
        lock.Shapes().Add(std::move(r));
    }
    // Clicks a button as the operator would, after answering its save dialog.
    void Click(int id, const fs::path& typed, DWORD filter = 1) {
        ms::test::AnswerFileDialog(typed.u16string(), filter);
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, id)));
        ms::test::Pump(6);
    }
    std::vector<std::u16string> MessageTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& s : ms::test::ShownLog())
            if (s.kind == ms::test::Shown::MessageBox)
                texts.push_back(s.text);
        return texts;
    }

    fs::path program_, out_;
    std::unique_ptr<CMicroscopeDlg> dlg_;
    static inline int counter_ = 0;
};

TEST_F(MainExportTest, CadWritesTheLiveShapesWithTheirYFlippedAndANameWithoutExtensionGetsDxf) {
    Open(true);
    AddLiveShape(LIVE_LINE, {{0, 0}, {100, 480}}, {u"L:1.000mm"});
    AddLiveShape(LIVE_TEXT, {{3, 3}}, {u"note"});
    Click(1326, out_ / "out");
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(dlg_->CursorMode(), 0);
    QJsonArray e = Entities(out_ / "out.dxf");
    ASSERT_EQ(e.size(), 1); // the text leaves no trace
    ExpectLine(e[0].toObject(), 0, 306.3829787232, 63.829787234, 0);

    // The live points are preview coordinates whatever the capture size: they are flipped with
    // the preview's height (the capture height over the preview's factor), so the picture's
    // bottom row is Y = 0 and a point lands where it shows on the preview.
    struct SizeCase {
        int width, height, has1600x1200;
        double previewHeight;
    };
    dlg_->Zoom().SetRate(20.0);
    for (const SizeCase c : {SizeCase{640, 480, 0, 480}, SizeCase{1600, 1200, 1, 480},
                             SizeCase{1280, 960, 0, 480}, SizeCase{1280, 1024, 0, 512}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        g_captureWidth = c.width;
        g_captureHeight = c.height;
        g_has1600x1200 = c.has1600x1200;
        DeleteAllLiveShapes();
        AddLiveShape(LIVE_LINE, {{300, 200}, {400, 200}}, {u"L:1.000mm"});
        const fs::path file =
            out_ / ("size-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".dxf");
        Click(1326, file);
        EXPECT_TRUE(MessageTexts().empty());
        const double f = UnitScale() * 10.0 / 20.0; // drawing units per preview pixel
        e = Entities(file);
        ASSERT_EQ(e.size(), 1);
        ExpectLine(e[0].toObject(), 300 * f, (c.previewHeight - 200) * f, 400 * f,
                   (c.previewHeight - 200) * f);
    }

    // A magnification of 0 is refused before anything is written.
    dlg_->Zoom().SetRate(0.0);
    Click(1326, out_ / "zero.dxf");
    EXPECT_EQ(MessageTexts(),
              std::vector<std::u16string>{u"The magnification must be a number above 0."});
    EXPECT_FALSE(fs::exists(out_ / "zero.dxf"));
    EXPECT_EQ(dlg_->CursorMode(), 0);
}

TEST_F(MainExportTest, CadWithoutTheLibraryShowsItsMessageAndWritesNothing) {
    Open(false);
    AddLiveShape(LIVE_LINE, {{0, 0}, {10, 10}}, {u"L:1.000mm"});
    Click(1326, out_ / "out.dxf");
    ASSERT_EQ(MessageTexts(), std::vector<std::u16string>{u"Fatal error on creating CDxfDrawing!"});
    EXPECT_EQ(ms::test::ShownLog().back().caption, u"Error");
    EXPECT_EQ(ms::test::ShownLog().back().type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_FALSE(fs::exists(out_ / "out.dxf"));
    EXPECT_EQ(dlg_->CursorMode(), 0);
}

TEST_F(MainExportTest, SaveDialogsOfferTheirFormatsAndCancelDoesNothing) {
    Open(true);
    struct Case {
        int id;
        std::u16string ext, firstPattern, secondPattern;
    };
    for (const Case& c :
         {Case{1009, u"xls", u"*.xls", u"*.xlsx"}, Case{1008, u"doc", u"*.doc", u"*.docx"},
          Case{1326, u"DXF", u"*.dxf", u"*.DXF"}}) {
        SCOPED_TRACE(c.id);
        ms::test::CancelCommonDialog();
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), 0);
        ms::test::Pump(6);
        const auto& asked = ms::test::ShownCommonDialogs().back();
        EXPECT_EQ(asked.kind, ms::test::CommonDialog::SaveFile);
        EXPECT_EQ(asked.defaultExt, c.ext);
        ASSERT_EQ(asked.filters.size(), 2u);
        EXPECT_EQ(asked.filters[0].second, c.firstPattern);
        EXPECT_EQ(asked.filters[1].second, c.secondPattern);
        EXPECT_EQ(dlg_->CursorMode(), 0);
    }
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(fs::is_empty(out_));
}

// Every kind the drawing holds, drawn first while the window still holds the magnification it
// started with, is drawn at the calibrated scale its labels read: the automatic angle, which
// asks for no magnification, too.
TEST_F(MainExportTest, CadDrawsEveryKindDrawnFirstAtTheScaleOfItsLabels) {
    Open(true);
    SetDlgItemText(dlg_->m_hWnd, IDC_SCALE, u"200");
    SetDlgItemText(dlg_->m_hWnd, IDC_CALIBRATED, u"128");
    struct Step {
        enum Kind { Press, Double, Fit } kind;
        int x, y;
    };
    constexpr auto P = Step::Press;
    constexpr auto D = Step::Double;
    constexpr auto F = Step::Fit;
    struct Case {
        const char* name;
        int button;
        std::vector<Step> steps;
        std::vector<double> pixels; // each entity's size in preview pixels
    };
    const Case cases[] = {
        {"line", 1179, {{P, 100, 100}, {P, 200, 100}, {P, 152, 81}}, {100}},
        {"dot line", 1180, {{P, 100, 100}, {P, 300, 100}, {P, 150, 200}, {P, 20, 20}}, {100}},
        {"parallel line", 1181, {{P, 100, 100}, {P, 100, 200}, {P, 120, 150}}, {100}},
        {"continual line",
         1182,
         {{P, 100, 100}, {P, 200, 100}, {P, 150, 80}, {P, 300, 300}, {D, 300, 300}},
         {100 + std::hypot(100.0, 200.0)}},
        {"rectangle", 1183, {{P, 200, 200}, {P, 100, 150}, {P, 50, 50}}, {300}},
        {"polygon",
         1184,
         {{P, 100, 100}, {P, 200, 100}, {P, 200, 200}, {P, 100, 200}, {D, 100, 200}, {P, 150, 250}},
         {400}},
        {"radius circle", 1186, {{P, 200, 200}, {P, 250, 200}, {P, 10, 10}}, {50}},
        {"diameter circle", 1187, {{P, 100, 100}, {P, 160, 180}, {P, 300, 300}}, {50}},
        {"three-point circle",
         1188,
         {{P, 100, 200}, {P, 200, 100}, {P, 300, 200}, {P, 40, 40}},
         {100}},
        {"two circles",
         1189,
         {{P, 100, 150},
          {P, 150, 100},
          {P, 200, 150},
          {P, 150, 30},
          {P, 300, 150},
          {P, 350, 100},
          {P, 400, 150},
          {P, 350, 30},
          {P, 250, 250}},
         {50, 50, 200}},
        {"angle", 1190, {{P, 300, 200}, {P, 200, 200}, {P, 200, 100}, {P, 250, 150}}, {100, 100}},
        {"four-point angle",
         1191,
         {{P, 100, 100}, {P, 200, 100}, {P, 100, 200}, {P, 200, 300}, {P, 50, 50}},
         {100, std::hypot(100.0, 100.0)}},
        {"automatic line", 1349, {{P, 100, 100}, {P, 100, 200}, {F, 0, 0}, {P, 300, 300}}, {100}},
        {"automatic circle",
         1206,
         {{P, 250, 200}, {P, 200, 150}, {P, 150, 200}, {F, 0, 0}, {P, 400, 400}},
         {50}},
        // Without a still: between the middles of the sections.
        {"automatic distance",
         1357,
         {{P, 60, 104}, {P, 140, 104}, {P, 50, 196}, {P, 150, 196}, {P, 300, 150}},
         {92}},
        {"automatic angle",
         1356,
         {{P, 100, 100}, {P, 200, 100}, {P, 100, 200}, {P, 200, 300}, {P, 50, 50}},
         {100, std::hypot(100.0, 100.0)}},
    };
    const double f = UnitScale() * 10.0 / 128.0; // millimetres per preview pixel
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAllLiveShapes();
        dlg_->Zoom().SetRate(1.0); // as the window starts
        SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, c.button)));
        for (const Step& s : c.steps) {
            if (s.kind == Step::Fit) {
                dlg_->Measuring().FinishAutoShape();
                continue;
            }
            const LPARAM at = MAKELPARAM(s.x + 98, s.y + 49); // the preview's place
            SendMessage(dlg_->m_hWnd, s.kind == Step::Press ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK,
                        MK_LBUTTON, at);
            SendMessage(dlg_->m_hWnd, WM_LBUTTONUP, 0, at);
        }
        {
            LiveListsLock lock;
            ASSERT_EQ(lock.Shapes().GetSize(), 1);
        }
        const fs::path file = out_ / ("first-" + std::to_string(++n) + ".dxf");
        Click(1326, file);
        const std::vector<double> sizes = ms::test::EntitySizes(Entities(file));
        ASSERT_EQ(sizes.size(), c.pixels.size());
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_NEAR(sizes[i], c.pixels[i] * f, 1e-9) << i;
    }
    EXPECT_TRUE(MessageTexts().empty());
}

// The automatic circle keeps the radius its fit gave, fraction of a pixel and all: the circle
// drawn over a still and the drawing's circle have the diameter its label reads.
TEST_F(MainExportTest, TheAutomaticCircleIsDrawnAndExportedAtTheDiameterOfItsLabel) {
    Open(true);
    SetDlgItemText(dlg_->m_hWnd, IDC_SCALE, u"200");
    SetDlgItemText(dlg_->m_hWnd, IDC_CALIBRATED, u"10");
    dlg_->Zoom().SetRate(1.0);
    SendMessage(dlg_->m_hWnd, WM_COMMAND, MAKEWPARAM(1206, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg_->m_hWnd, 1206)));
    // Without a still the presses are the edge points: the circle through them has its centre
    // at (150, 73.33) and a radius of 56.67 preview pixels.
    const auto press = [&](int x, int y) {
        const LPARAM at = MAKELPARAM(x + 98, y + 49); // the preview's place
        SendMessage(dlg_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessage(dlg_->m_hWnd, WM_LBUTTONUP, 0, at);
    };
    press(100, 100);
    press(200, 100);
    press(150, 130);
    dlg_->Measuring().FinishAutoShape();
    press(300, 300);
    CMeasureRecord circle;
    {
        LiveListsLock lock;
        ASSERT_EQ(lock.Shapes().GetSize(), 1);
        circle = *lock.Shapes().GetAt(0);
    }
    ASSERT_EQ(circle.m_kind, LIVE_AUTO_CIRCLE);
    const double radius = 170.0 / 3.0;
    const double f = UnitScale() * 10.0 / 10.0; // millimetres per preview pixel
    EXPECT_NEAR(circle.m_radius, radius, 1e-9);
    const double labelled = ms::test::LabelNumber(circle.m_labels.at(0).GetString());
    EXPECT_NEAR(labelled, 2 * radius * f, 0.0005);

    // The drawing's circle: its diameter is the label's, to the label's three decimals.
    const fs::path file = out_ / "circle.dxf";
    Click(1326, file);
    const std::vector<double> sizes = ms::test::EntitySizes(Entities(file));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(2 * sizes[0], labelled, 0.0005);

    // Over a still of 1600 x 1200 (2.5 frame pixels to the preview's one) the circle is within
    // a pixel of the fitted diameter.
    LiveDrawContext context;
    context.scaleX = context.scaleY = 2.5;
    const std::vector<RECT> drawn =
        ms::test::DrawnEllipses(1600, 1200, [&](HDC dc) { DrawLiveRecord(dc, circle, context); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].right - drawn[0].left, 2 * radius * 2.5, 1.0);
    EXPECT_NEAR(drawn[0].bottom - drawn[0].top, 2 * radius * 2.5, 1.0);
    EXPECT_TRUE(MessageTexts().empty());
}

// The names inside an OOXML package (a zip file).
std::string PackageNames(const fs::path& file) {
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c", "import sys, zipfile; print(' '.join(zipfile.ZipFile(sys.argv[1]).namelist()))",
             QString::fromStdString(file.string())});
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.readAllStandardOutput().trimmed().toStdString();
}

// With a frame to compose, both picture exports go through: the workbook and the report each
// carry the picture of the live view.
TEST_F(MainExportTest, ExcelAndWordCarryThePictureOfTheLiveView) {
    Open(true);
    AddLiveShape(LIVE_LINE, {{0, 0}, {10, 10}}, {u"L:1.000mm"});
    {
        std::lock_guard lock(g_frameLock);
        const int bytes = 640 * 480 * 3;
        GrowFrameBuffer(bytes);
        std::fill(g_frameBuffer, g_frameBuffer + bytes, BYTE{90});
        g_frameInfo = BITMAPINFOHEADER{};
        g_frameInfo.biSize = sizeof(BITMAPINFOHEADER);
        g_frameInfo.biWidth = 640;
        g_frameInfo.biHeight = 480;
        g_frameInfo.biPlanes = 1;
        g_frameInfo.biBitCount = 24;
        g_frameInfo.biSizeImage = bytes;
    }
    Click(1009, out_ / "m.xls");
    Click(1008, out_ / "r.docx", 2);
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{});
    EXPECT_NE(PackageNames(out_ / "m.xls").find("xl/media/"), std::string::npos);
    EXPECT_NE(PackageNames(out_ / "r.docx").find("word/media/"), std::string::npos);
    EXPECT_EQ(dlg_->CursorMode(), 0);
    {
        std::lock_guard lock(g_frameLock);
        g_frameInfo = BITMAPINFOHEADER{};
    }
}

// Without a frame the export picture cannot be made: every picture export stops there, the
// old file stays as it was and no stale picture is used.
TEST_F(MainExportTest, ExcelAndWordStopWhenThePictureCannotBeMade) {
    Open(true);
    AddLiveShape(LIVE_LINE, {{0, 0}, {10, 10}}, {u"L:1.000mm"});
    std::ofstream(out_ / "old.xls") << "old workbook";
    std::ofstream(program_ / "10000.bmp") << "stale picture";
    Click(1009, out_ / "old.xls");
    // The overwrite question (answered Yes), then the export's message.
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::u16string>{u"old.xls already exists.\nDo you want to replace it?",
                                           u"Could not make the picture of the measurements."}));
    EXPECT_EQ(Bytes(out_ / "old.xls"), "old workbook");
    EXPECT_FALSE(fs::exists(program_ / "10000.bmp"));
    EXPECT_EQ(dlg_->CursorMode(), 0);

    Click(1008, out_ / "report.docx", 2);
    EXPECT_EQ(MessageTexts().size(), 3u);
    EXPECT_EQ(MessageTexts().back(), u"Could not make the picture of the measurements.");
    EXPECT_FALSE(fs::exists(out_ / "report.docx"));
    EXPECT_EQ(dlg_->CursorMode(), 0);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(out_), fs::directory_iterator()),
              std::vector<fs::path>{out_ / "old.xls"});
}

} // namespace
