// The photo-measure window: opening per picture size with the magnification and its
// calibration, the magnification check of the tool commands, the calibration hand-over, the
// window-size commands with two windows open, closing, Save As and the picture operations.
#include "measure/PhotoMeasureDlg.h"

#include "tests/measure/DialogFixture.h"
#include "tests/measure/TypedCalibrationLengths.h"

#include "imaging/DibImage.h"
#include "measure/IniTextFile.h"
#include "measure/Units.h"
#include "platform/win/core/Files.h"
#include "res/TessaryResource.h"

#include "platform/win/dialogs/DialogSeams.h"
#include "tests/support/Mouse.h"
#include "tests/support/MousePaths.h"
#include "tests/support/UnwritablePlaces.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

namespace {

using namespace mstest;

// The main window's stand-in: it counts the calibration messages of the photo-measure windows.
class MainStandIn : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_APP_SYNC_CALIBRATION)
            ++synced;
        return CWnd::WindowProc(msg, wp, lp);
    }
    int synced = 0;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<BYTE> Pixels(const CDibImage& image) {
    const BYTE* bits = image.GetBits();
    return std::vector<BYTE>(bits, bits + image.GetRowStride() * image.GetHeight());
}

class PhotoMeasureTest : public MeasureDialogTest {
protected:
    void SetUp() override {
        MeasureDialogTest::SetUp();
        g_zoomScale = 1.0;
        g_calibratedZoom = 0.0;
        g_calibMagnificationText[0] = 0;
        ASSERT_TRUE(main_.CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700,
                                   nullptr, nullptr));
    }
    void TearDown() override {
        for (HWND w : windows_)
            if (::IsWindow(w))
                ::DestroyWindow(w);
        Pump();
        main_.DestroyWindow();
        MeasureDialogTest::TearDown();
    }
    // A picture of the size in the program folder, grey with a darker left half.
    std::u16string Picture(const char* name, int width, int height,
                           DWORD type = DIBIMAGE_TYPE_BMP) {
        CDibImage image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
        image.Clear(120);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                image.SetPixelColor(x, y, RGB(40, 60, 80));
        const std::u16string path = ms::FromUtf8((program_ / name).string());
        EXPECT_TRUE(image.SaveToFile(path.c_str(), type));
        return path;
    }
    void WriteCalibration(const char* text) {
        std::ofstream(program_ / "CalibrationIni.ini", std::ios::binary) << text;
    }
    CPhotoMeasureDlg& Open(const std::u16string& path) {
        CPhotoMeasureDlg* w = CPhotoMeasureDlg::Open(CString(path.c_str()), &main_, main_.m_hWnd);
        EXPECT_NE(w, nullptr);
        windows_.push_back(w->m_hWnd);
        Pump();
        return *w;
    }
    // Chooses `command` in the menu that the button opens.
    static void Choose(CPhotoMeasureDlg& w, int button, UINT command) {
        ms::test::ChoosePopupCommand(command);
        Press(w.m_hWnd, button);
    }
    static CSize ClientSize(HWND hwnd) {
        RECT r;
        ::GetClientRect(hwnd, &r);
        return CSize(r.right - r.left, r.bottom - r.top);
    }
    static CSize WindowSize(HWND hwnd) {
        RECT r;
        ::GetWindowRect(hwnd, &r);
        return CSize(r.right - r.left, r.bottom - r.top);
    }
    static void AddShape(CPhotoMeasureDlg& w, const char16_t* text, CPoint at = CPoint(20, 20)) {
        w.Canvas()->m_textPos = at;
        w.Canvas()->AddText(text);
    }

    MainStandIn main_;
    std::vector<HWND> windows_;
};

TEST_F(PhotoMeasureTest, EachCaptureSizeOpensWithItsLayoutMagnificationAndCalibration) {
    // Lookups never rewrite the file (its LF line ends stay).
    WriteCalibration("[200]\n200=187.5\n");
    const struct {
        int width, height;
        CSize window, canvas;
    } cases[] = {
        {320, 240, {646, 546}, {640, 480}},   {640, 480, {646, 546}, {640, 480}},
        {1280, 960, {646, 546}, {640, 480}},  {1280, 1024, {647, 578}, {640, 512}},
        {1600, 1200, {646, 546}, {640, 480}},
    };
    int n = 0;
    CPhotoMeasureDlg* large = nullptr;
    for (const auto& c : cases) {
        const std::string name = "Sample_200X_0" + std::to_string(++n) + ".bmp";
        CPhotoMeasureDlg& w = Open(Picture(name.c_str(), c.width, c.height));
        ASSERT_NE(w.Canvas(), nullptr) << c.width;
        EXPECT_EQ(WindowSize(w.m_hWnd), c.window) << c.width;
        EXPECT_EQ(WindowSize(w.Canvas()->m_hWnd), c.canvas) << c.width;
        EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_MAGNIFICATION), u"200");
        EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_CALIBRATED), u"187.5");
        EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_TOOL_NAME), u"");
        if (c.height == 1024)
            large = &w;
    }
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(ReadAll(program_ / "CalibrationIni.ini"), "[200]\n200=187.5\n");

    // The measure command takes the calibrated magnification.
    ASSERT_NE(large, nullptr);
    CPhotoMeasureDlg& w = *large;
    Choose(w, IDC_PHOTO_MEASURE, 1249);
    EXPECT_DOUBLE_EQ(g_zoomScale, 187.5);
    EXPECT_DOUBLE_EQ(w.Canvas()->m_zoom, 187.5);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_LINE);
    EXPECT_EQ(w.Canvas()->m_toolMode, TOOL_MODE_MEASURE);
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_TOOL_NAME), u"Straight Line");
    // The magnification field takes five characters at most.
    EXPECT_EQ(::SendMessage(::GetDlgItem(w.m_hWnd, IDC_PHOTO_MAGNIFICATION), EM_GETLIMITTEXT, 0, 0),
              5);
}

TEST_F(PhotoMeasureTest, ToolCommandsNeedAMagnificationAboveZeroWhereTheyMeasureLengths) {
    CPhotoMeasureDlg& w = Open(Picture("plain.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_MAGNIFICATION), u"");
    for (const char16_t* typed : {u"", u"0", u"-5", u"abc", u"1e308", u"1,5", u"1.2.3"}) {
        ms::test::ResetSeams();
        Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, typed);
        Choose(w, IDC_PHOTO_MEASURE, 1249);
        EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Please input the zoomIn scale!"})
            << ms::ToUtf8(typed);
        EXPECT_EQ(w.Canvas()->m_tool, TOOL_NONE) << ms::ToUtf8(typed);
        EXPECT_DOUBLE_EQ(g_zoomScale, 1.0) << ms::ToUtf8(typed);
    }
    // The angles need none; the four-point angle alone sets the tool flag.
    ms::test::ResetSeams();
    Choose(w, IDC_PHOTO_MEASURE, 1334);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_FOUR_POINT_ANGLE);
    EXPECT_EQ(w.Canvas()->m_toolFlag, 1);
    Choose(w, IDC_PHOTO_PAINT, 1260);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_ANGLE);
    EXPECT_EQ(w.Canvas()->m_toolMode, TOOL_MODE_PAINT);
    EXPECT_EQ(w.Canvas()->m_toolFlag, 0);
    EXPECT_TRUE(MessageBoxes().empty());
    // A menu closed without a choice leaves no tool.
    g_circleLabelCount = 4;
    Choose(w, IDC_PHOTO_AUTO_MEASURE, 0);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_NONE);
    EXPECT_EQ(g_circleLabelCount, 0);
}

TEST_F(PhotoMeasureTest, CalibrationReadsTheTypedMagnificationAndMeasuringTheCalibratedOne) {
    CPhotoMeasureDlg& w = Open(Picture("cal.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"200");
    Type(w.m_hWnd, IDC_PHOTO_CALIBRATED, u"50");
    Choose(w, IDC_PHOTO_CALIBRATION, 396);
    EXPECT_DOUBLE_EQ(g_zoomScale, 200.0);
    EXPECT_EQ(w.Canvas()->m_calibrationMode, 1);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_PARALLEL_LINE);
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_TOOL_NAME), u"Line Calibration");
    Choose(w, IDC_PHOTO_MEASURE, 1255);
    EXPECT_DOUBLE_EQ(g_zoomScale, 50.0);
    EXPECT_TRUE(MessageBoxes().empty());

    // An empty magnification refuses the calibration even with a calibrated value.
    Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"");
    Type(w.m_hWnd, IDC_PHOTO_CALIBRATED, u"50");
    w.Canvas()->SetCalibrationMode(0);
    Choose(w, IDC_PHOTO_CALIBRATION, 382);
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Please input the zoomIn scale!"});
    EXPECT_EQ(w.Canvas()->m_calibrationMode, 0);
}

// A value typed into the calibrated field measures only as a calibration the file could keep.
// Any other is refused as a calibration length is ("1e300" would turn every length into 0): the
// command does not go on and the field shows again the value in use, which measures as before.
TEST_F(PhotoMeasureTest, ACalibratedValueNoFileCouldKeepIsRefusedAndTheValueInUseShowsAgain) {
    WriteCalibration("[200]\n200=187.46\n");
    CPhotoMeasureDlg& w = Open(Picture("Refused_200X.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    const struct {
        const char16_t* inUse; // typed and measured first; null: the stored calibration shown
        const char16_t* shown; // what the field shows then
        double measures;
    } uses[] = {
        {nullptr, u"187.5", 187.46},
        {u"50", u"50", 50.0},
        {u"", u"", 200.0},
    };
    for (const auto& use : uses) {
        if (use.inUse)
            Type(w.m_hWnd, IDC_PHOTO_CALIBRATED, use.inUse);
        Choose(w, IDC_PHOTO_MEASURE, 1255);
        ASSERT_DOUBLE_EQ(g_zoomScale, use.measures);
        for (const char16_t* typed :
             {u"1e300", u"5000000", u"0.01", u"0.0", u"-50", u"abc", u" "}) {
            const std::string what = ms::ToUtf8(use.shown) + " then " + ms::ToUtf8(typed);
            ms::test::ResetSeams();
            g_zoomScale = 1.0;
            Type(w.m_hWnd, IDC_PHOTO_CALIBRATED, typed);
            Choose(w, IDC_PHOTO_MEASURE, 1255);
            EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Please enter digital!"})
                << what;
            EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_CALIBRATED), use.shown) << what;
            EXPECT_EQ(w.Canvas()->m_tool, TOOL_NONE) << what;
            EXPECT_DOUBLE_EQ(g_zoomScale, 1.0) << what;
            // The value shown measures again, in full.
            ms::test::ResetSeams();
            Choose(w, IDC_PHOTO_MEASURE, 1255);
            EXPECT_TRUE(MessageBoxes().empty()) << what;
            EXPECT_EQ(w.Canvas()->m_tool, TOOL_THREE_POINT_CIRCLE) << what;
            EXPECT_DOUBLE_EQ(g_zoomScale, use.measures) << what;
        }
    }
}

TEST_F(PhotoMeasureTest, ACalibrationIsStoredUnderTheMagnificationItWasConfirmedAt) {
    CPhotoMeasureDlg& w = Open(Picture("Part_200X.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    // Confirmed at 200; the operator typed 300 before the message arrived.
    ms::CopyBounded(g_calibMagnificationText, 48, u"200");
    g_calibratedZoom = 190.04;
    Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"300");
    w.PostMessage(WM_APP_PICTURE_CALIBRATED, 0, 0);
    Pump();
    // Shown to one decimal, kept and used in full.
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_CALIBRATED), u"190.0");
    EXPECT_DOUBLE_EQ(g_zoomScale, 190.04);
    EXPECT_EQ(main_.synced, 1);
    EXPECT_EQ(ReadAll(program_ / "CalibrationIni.ini"), "[200]\r\n200=190.04\r\n");
    // Read back from the file, too.
    Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"200");
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_CALIBRATED), u"190.0");
    Choose(w, IDC_PHOTO_MEASURE, 1249);
    EXPECT_DOUBLE_EQ(g_zoomScale, 190.04);
    EXPECT_TRUE(MessageBoxes().empty());

    // Without a confirmed magnification nothing is stored under an empty key.
    g_calibMagnificationText[0] = 0;
    std::filesystem::remove(program_ / "CalibrationIni.ini");
    w.PostMessage(WM_APP_PICTURE_CALIBRATED, 0, 0);
    Pump();
    EXPECT_FALSE(std::filesystem::exists(program_ / "CalibrationIni.ini"));
    EXPECT_EQ(main_.synced, 2);
    EXPECT_TRUE(MessageBoxes().empty());

    // A file that cannot be written (here its name is a folder): the operator reads that the
    // calibration is not kept, and where it should have gone.
    std::filesystem::create_directories(program_ / "CalibrationIni.ini");
    ms::CopyBounded(g_calibMagnificationText, 48, u"200");
    w.PostMessage(WM_APP_PICTURE_CALIBRATED, 0, 0);
    Pump();
    const std::vector<std::u16string> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"could not be saved"), std::u16string::npos);
    EXPECT_NE(boxes[0].find(ms::FromUtf8((program_ / "CalibrationIni.ini").string())),
              std::u16string::npos);
}

// The length typed for a calibration line of 200 pixels at magnification 200 against what the
// calibration file keeps: a comma is a decimal mark, and a length that is no number above 0, or
// whose calibration would show as 0.0, is refused with the dialog kept open and nothing stored.
TEST_F(PhotoMeasureTest, ATypedCalibrationLengthAgainstTheCalibrationStored) {
    const std::filesystem::path file = program_ / "CalibrationIni.ini";
    const auto calibrate = [&](const char16_t* typed) {
        std::filesystem::remove(file);
        ms::test::ResetSeams();
        CPhotoMeasureDlg& w = Open(Picture("cal.bmp", 640, 480));
        Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"200");
        Choose(w, IDC_PHOTO_CALIBRATION, 396);
        ms::test::AnswerDialog(IDD_CALIBRATION, [typed](HWND h) {
            Type(h, IDC_CALIB_DISTANCE, typed);
            mstest::Press(h, IDOK);
        });
        w.Canvas()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
        w.Canvas()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
        Pump();
        w.DestroyWindow();
        Pump();
        return std::filesystem::exists(file) ? ReadAll(file) : std::string("none");
    };
    // What a length of 1 stores: the magnification at which the line reads 1.
    const std::string one = calibrate(u"1");
    ASSERT_EQ(one.rfind("[200]\r\n200=", 0), 0u) << one;
    const double k = std::strtod(one.c_str() + 11, nullptr);
    ASSERT_GT(k, 1.0);

    for (const auto& c : mstest::kTypedCalibrationLengths) {
        const std::string stored = calibrate(c.typed);
        const std::string what = ms::ToUtf8(c.typed);
        if (c.length == 0) {
            EXPECT_EQ(stored, "none") << what;
            EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Please enter digital!"})
                << what;
            ASSERT_NE(LastDialog(), nullptr);
            EXPECT_TRUE(LastDialog()->leftOpen) << what;
        } else {
            const std::string value = ms::ToUtf8(CalibrationValueText(k / c.length).Str());
            EXPECT_EQ(stored, "[200]\r\n200=" + value + "\r\n") << what;
            EXPECT_TRUE(MessageBoxes().empty()) << what;
        }
    }
}

// An entry of 0 or less (or one that shows as 0.0), or one beyond the largest calibration,
// counts as no calibration: the field stays empty and measuring divides by the typed
// magnification instead.
TEST_F(PhotoMeasureTest, AStoredCalibrationThatIsNoMagnificationCountsAsNone) {
    for (const char* entry : {"0.0", "-1", "0.00000000000000000064", "5000000.0"}) {
        WriteCalibration((std::string("[200]\n200=") + entry + "\n").c_str());
        CPhotoMeasureDlg& w = Open(Picture("Sample_200X.bmp", 640, 480));
        EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_MAGNIFICATION), u"200");
        EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_CALIBRATED), u"") << entry;
        Choose(w, IDC_PHOTO_MEASURE, 1249);
        EXPECT_DOUBLE_EQ(g_zoomScale, 200.0) << entry;
        w.DestroyWindow();
        Pump();
    }
}

// After the calibration's dialog the line's label waits for its click with the mouse free: the
// operator's click on Save As reaches Save As (no stray label under the tool bar), and the
// calibration line stays as it was labelled.
TEST_F(PhotoMeasureTest, AClickOnSaveAsAfterACalibrationReachesSaveAs) {
    CPhotoMeasureDlg& w = Open(Picture("cal_200X.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"200");
    Choose(w, IDC_PHOTO_CALIBRATION, 396);
    ms::test::AnswerDialog(IDD_CALIBRATION, [](HWND h) {
        Type(h, IDC_CALIB_DISTANCE, u"1");
        mstest::Press(h, IDOK);
    });
    CMeasureCanvas& c = *w.Canvas();
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
    Pump();
    ASSERT_EQ(c.m_shapes.GetSize(), 1);
    const CMeasureRecord* line = c.m_shapes.GetAt(0);
    EXPECT_EQ(line->m_labels[0], CString(u"L:1.000mm"));
    const size_t points = line->m_points.size();

    const std::u16string out = ms::FromUtf8((program_ / "after_200X.bmp").string());
    ms::test::AnswerFileDialog(out);
    QWidget* saveAs = ms::WidgetOf(::GetDlgItem(w.m_hWnd, IDC_PHOTO_SAVE_AS));
    ASSERT_NE(saveAs, nullptr);
    const QPoint centre = saveAs->rect().center();
    ms::test::SendMouse(saveAs, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    ms::test::SendMouse(saveAs, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    Pump();
    EXPECT_FALSE(ms::test::ShownCommonDialogs().empty());
    EXPECT_TRUE(std::filesystem::exists(program_ / "after_200X.bmp"));
    ASSERT_EQ(c.m_shapes.GetSize(), 1);
    EXPECT_EQ(c.m_shapes.GetAt(0)->m_points.size(), points); // no label placed by the click
    EXPECT_EQ(c.m_tool, TOOL_NONE);
}

TEST_F(PhotoMeasureTest, TwoWindowsKeepTheirShapesWhenOneIsMaximisedRestoredOrClosed) {
    const std::u16string path = Picture("two.bmp", 640, 480);
    CPhotoMeasureDlg& first = Open(path);
    CPhotoMeasureDlg& second = Open(path);
    ASSERT_TRUE(first.Canvas() && second.Canvas());
    AddShape(first, u"one");
    AddShape(second, u"two");

    // Maximise with an unsaved shape asks; No maximises and empties only this window's list.
    ms::test::AnswerMessageBox(IDNO);
    Press(first.m_hWnd, IDC_PHOTO_MAX);
    Pump();
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Save changes to..."});
    EXPECT_TRUE(first.IsZoomed());
    ASSERT_NE(first.Canvas(), nullptr);
    EXPECT_EQ(first.ViewMode(), CANVAS_VIEW_FULL_SIZE);
    EXPECT_EQ(first.Canvas()->m_viewMode, CANVAS_VIEW_FULL_SIZE);
    EXPECT_FALSE(first.Canvas()->HasShapes());
    EXPECT_TRUE(second.Canvas()->HasShapes());
    EXPECT_EQ(second.Canvas()->m_viewMode, CANVAS_VIEW_FIXED);

    // Restoring asks nothing without shapes and brings the fixed view back; the window is
    // then normal again, so the title corner and the button see it as such.
    ms::test::ResetSeams();
    Press(first.m_hWnd, IDC_PHOTO_MAX);
    Pump();
    EXPECT_FALSE(first.IsZoomed());
    EXPECT_EQ(first.WindowState(), 1);
    EXPECT_EQ(first.Canvas()->m_viewMode, CANVAS_VIEW_FIXED);
    AddShape(first, u"again");
    RECT r;
    first.GetWindowRect(&r);
    for (int i = 0; i < 3; ++i)
        first.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 10, r.top + 10));
    Pump();
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_TRUE(first.Canvas()->HasShapes());

    // Closing asks; No keeps the window, Yes closes it and the other keeps its shape.
    ms::test::AnswerMessageBox(IDNO);
    first.SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(windows_[0]));
    ms::test::AnswerMessageBox(IDYES);
    Press(first.m_hWnd, IDC_PHOTO_CLOSE);
    Pump();
    EXPECT_EQ(MessageBoxes(),
              (std::vector<std::u16string>{u"Are you sure to close?", u"Are you sure to close?"}));
    EXPECT_FALSE(::IsWindow(windows_[0]));
    EXPECT_TRUE(second.Canvas()->HasShapes());
}

// A maximise or a restore builds the canvas anew, without its shapes; the tool bar stays as it
// was, and the new canvas measures with the tool, mode, flag and magnification it shows.
TEST_F(PhotoMeasureTest, TheCanvasOfAMaximisedOrRestoredWindowMeasuresWithTheToolChosen) {
    CPhotoMeasureDlg& w = Open(Picture("tool_200X.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    const auto resize = [&](UINT command) {
        if (w.Canvas()->HasShapes())
            ms::test::AnswerMessageBox(IDNO);
        w.SendMessage(WM_SYSCOMMAND, command, 0);
        Pump();
        ASSERT_NE(w.Canvas(), nullptr);
        EXPECT_FALSE(w.Canvas()->HasShapes());
    };
    // Three clicks: a line of 200 pixels and its label; the labels of the shapes then drawn.
    const auto drawLine = [&] {
        CMeasureCanvas& c = *w.Canvas();
        for (const LPARAM at : {MAKELPARAM(100, 100), MAKELPARAM(300, 100), MAKELPARAM(200, 150)})
            c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Pump();
        std::vector<std::u16string> labels;
        for (const auto& shape : c.m_shapes)
            labels.push_back(shape->m_labels.empty() ? u"" : shape->m_labels[0].GetString());
        return labels;
    };

    Choose(w, IDC_PHOTO_MEASURE, 1249);
    const std::vector<std::u16string> fixed = drawLine();
    ASSERT_EQ(fixed.size(), 1u);
    for (const UINT command : {SC_MAXIMIZE, SC_RESTORE}) {
        SCOPED_TRACE(command == SC_MAXIMIZE ? "maximised" : "restored");
        resize(command);
        EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_TOOL_NAME), u"Straight Line");
        EXPECT_EQ(drawLine(), fixed);
    }

    // The paint mode, the four-point angles' flag and a calibration chosen stay as well.
    for (const auto& [button, command] : {std::pair{IDC_PHOTO_PAINT, 1258u},
                                          {IDC_PHOTO_MEASURE, 1334u},
                                          {IDC_PHOTO_CALIBRATION, 396u}}) {
        SCOPED_TRACE(command);
        Choose(w, button, command);
        const auto tool = [&] {
            const CMeasureCanvas& c = *w.Canvas();
            return std::tuple{c.m_tool, c.m_toolMode, c.m_toolFlag, c.m_calibrationMode};
        };
        const auto chosen = tool();
        for (const UINT size : {SC_MAXIMIZE, SC_RESTORE}) {
            resize(size);
            EXPECT_EQ(tool(), chosen);
        }
    }
}

// Before a tool is chosen every way of the mouse over the canvas, on the picture, on its edges
// or beside it, in the fixed view and maximised, leaves the window as it was: no shape, the
// mouse free, nothing shown. The window starts with the select tool and no drawing mode.
TEST_F(PhotoMeasureTest, EveryMousePathBeforeAToolIsChosenLeavesTheCanvasAsItWas) {
    CPhotoMeasureDlg& w = Open(Picture("paths.bmp", 320, 240));
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "fixed view");
        if (maximised) {
            w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            Pump();
        }
        CMeasureCanvas* c = w.Canvas();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->HasPicture());
        EXPECT_EQ(c->m_viewMode, maximised ? CANVAS_VIEW_FULL_SIZE : CANVAS_VIEW_FIXED);
        const MeasureTool tool = c->m_tool;
        CRect client;
        c->GetClientRect(&client);
        const std::vector<POINT> points = ms::test::PointsOverPicture(c->PictureArea(), client);
        ASSERT_EQ(points.size(), maximised ? 4u : 3u);
        ms::test::SendEveryMousePath(c->m_hWnd, points, [&] {
            EXPECT_FALSE(c->HasShapes());
            EXPECT_FALSE(c->ShapeInProgress());
            EXPECT_EQ(c->m_tool, tool);
            EXPECT_TRUE(ms::test::ShownLog().empty());
        });
        EXPECT_EQ(w.Canvas(), c);
    }
}

TEST_F(PhotoMeasureTest, TheCornerRestoresAMaximisedWindowOncePerVisit) {
    CPhotoMeasureDlg& w = Open(Picture("corner.bmp", 640, 480));
    w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Pump();
    ASSERT_TRUE(w.IsZoomed());
    RECT r;
    w.GetWindowRect(&r);
    const LPARAM corner = MAKELPARAM(r.left + 10, r.top + 10);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, corner), HTCAPTION);
    w.SendMessage(WM_NCHITTEST, 0, corner);
    Pump();
    EXPECT_FALSE(w.IsZoomed());
    EXPECT_EQ(w.WindowState(), 1);
    // Esc and Enter never close it; a message that is no key goes on even with 27 in wParam.
    for (WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        MSG msg{w.m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(w.PreTranslateMessage(&msg));
    }
    MSG timer{w.m_hWnd, WM_TIMER, 27, 0, 0, {0, 0}};
    MSG same = timer;
    EXPECT_EQ(w.PreTranslateMessage(&timer), w.CDialog::PreTranslateMessage(&same));
    EXPECT_TRUE(MessageBoxes().empty());

    // Minimising and restoring the normal window keeps its canvas and shapes.
    CMeasureCanvas* canvas = w.Canvas();
    AddShape(w, u"kept");
    w.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_EQ(w.GetStyle() & WS_MAXIMIZEBOX, 0u);
    w.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_NE(w.GetStyle() & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(w.Canvas(), canvas);
    EXPECT_TRUE(w.Canvas()->HasShapes());
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(PhotoMeasureTest, TextMagnifierAndPenButtonsSetTheirToolsWhateverTheDialogsAnswer) {
    CPhotoMeasureDlg& w = Open(Picture("buttons.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    ms::test::PressInDialog(IDD_TEXT, IDCANCEL);
    Press(w.m_hWnd, IDC_PHOTO_TEXT);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_TEXT);
    EXPECT_FALSE(w.Canvas()->HasShapes());

    ms::test::PressInDialog(IDD_MAGNIFIER, IDOK);
    Press(w.m_hWnd, IDC_PHOTO_MAGNIFIER);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_MAGNIFIER);
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_TOOL_NAME), u"Magnifier");

    ms::test::PressInDialog(IDD_PEN_SETTING, IDCANCEL);
    Press(w.m_hWnd, IDC_PHOTO_PEN);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_NONE);
    EXPECT_EQ(Text(w.m_hWnd, IDC_PHOTO_TOOL_NAME), u"");

    Press(w.m_hWnd, IDC_PHOTO_SELECT);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_SELECT);
    EXPECT_EQ(w.Canvas()->m_toolMode, TOOL_MODE_IDLE);
}

// The pen and unit dialog takes the unit scale afresh: at the picture's own capture size, not
// at the size the camera was switched to since.
TEST_F(PhotoMeasureTest, ThePenDialogKeepsThePicturesScale) {
    g_has1600x1200 = 1;
    g_captureWidth = 1600;
    g_captureHeight = 1200;
    CPhotoMeasureDlg& w = Open(Picture("taken_at_1280.bmp", 1280, 960));
    ASSERT_NE(w.Canvas(), nullptr);
    ms::test::PressInDialog(IDD_PEN_SETTING, IDCANCEL);
    Press(w.m_hWnd, IDC_PHOTO_PEN);
    EXPECT_DOUBLE_EQ(w.Canvas()->m_unitScale, 0.063829787234);
}

// A Save As that cannot write its file says where and why after "Save fail", as a failed still
// does: a folder that is read-only or missing, a disk that fills. The picture stays unsaved.
TEST_F(PhotoMeasureTest, ASaveAsThatCannotWriteSaysWhereAndWhy) {
    if (mstest::RerunUnprivileged()) // the read-only folder must stop the writer
        return;
    CPhotoMeasureDlg& w = Open(Picture("save.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    AddShape(w, u"mark");
    const auto places = mstest::UnwritablePlaces(program_ / "places");
    mstest::ExpectSaveSaysWhereAndWhy(places, "out_200X.bmp", u"Save fail",
                                      [&](const std::u16string& path) {
                                          ms::test::ResetSeams();
                                          ms::test::AnswerFileDialog(path);
                                          Press(w.m_hWnd, IDC_PHOTO_SAVE_AS);
                                          EXPECT_FALSE(w.Canvas()->Saved());
                                          return MessageBoxes();
                                      });
    mstest::MakeWritable(places);
}

TEST_F(PhotoMeasureTest, SaveAsWritesThePictureWithItsShapesAndThenMaximiseAsksNothing) {
    CPhotoMeasureDlg& w = Open(Picture("save.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    AddShape(w, u"mark");
    const std::u16string out = ms::FromUtf8((program_ / "out_200X.jpg").string());
    ms::test::AnswerFileDialog(out);
    Press(w.m_hWnd, IDC_PHOTO_SAVE_AS);
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Save successfully!"});
    ASSERT_FALSE(ms::test::ShownCommonDialogs().empty());
    EXPECT_EQ(ms::test::ShownCommonDialogs().back().initialName, u"save");
    CDibImage saved(out.c_str(), DIBIMAGE_TYPE_JPG);
    EXPECT_TRUE(saved.IsValid());
    EXPECT_EQ(saved.GetWidth(), 640u);

    ms::test::ResetSeams();
    w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Pump();
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_TRUE(w.IsZoomed());
    EXPECT_FALSE(w.Canvas()->HasShapes());
}

// A Save As to a name of a type the canvas does not write writes nothing and says which it
// writes.
TEST_F(PhotoMeasureTest, SaveAsToATypeItDoesNotWriteSaysTheTypesItWrites) {
    CPhotoMeasureDlg& w = Open(Picture("types.bmp", 640, 480));
    ASSERT_NE(w.Canvas(), nullptr);
    for (const char* name : {"out.png", "out.jpeg"}) {
        ms::test::ResetSeams();
        const std::u16string path = ms::FromUtf8((program_ / name).string());
        ms::test::AnswerFileDialog(path);
        Press(w.m_hWnd, IDC_PHOTO_SAVE_AS);
        EXPECT_FALSE(std::filesystem::exists(program_ / name));
        EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{
                                      u"Save fail\n" + path +
                                      u"\nOnly these types of file can be written: .bmp, .jpg"});
    }
}

// The picture counts as saved while what Save As would write is what it wrote: any change the
// saved picture would show brings the question back before maximising drops the shapes, and
// nothing done since (or a change undone) asks nothing.
TEST_F(PhotoMeasureTest, AChangeAfterSaveAsMakesMaximiseAskAgain) {
    using Step = std::function<void(CPhotoMeasureDlg&)>;
    const auto select = [](int shape) {
        return [shape](CPhotoMeasureDlg& w) { w.Canvas()->m_shapes.GetAt(shape)->m_selected = 1; };
    };
    const auto mirror = [](CPhotoMeasureDlg& w) { Choose(w, IDC_PHOTO_OPERATION, 1264); };
    const struct {
        const char* change;
        Step before; // before the save
        Step after;
        bool asks;
    } cases[] = {
        {"nothing", {}, [](CPhotoMeasureDlg&) {}, false},
        {"a text", {}, [](CPhotoMeasureDlg& w) { AddShape(w, u"three", CPoint(300, 300)); }, true},
        {"a line measured",
         {},
         [](CPhotoMeasureDlg& w) {
             Type(w.m_hWnd, IDC_PHOTO_MAGNIFICATION, u"200");
             Choose(w, IDC_PHOTO_MEASURE, 1249);
             for (const LPARAM at :
                  {MAKELPARAM(100, 300), MAKELPARAM(300, 300), MAKELPARAM(200, 330)})
                 w.Canvas()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
         },
         true},
        {"a text deleted", select(1),
         [](CPhotoMeasureDlg& w) {
             ms::test::AnswerMessageBox(IDYES);
             Press(w.m_hWnd, IDC_PHOTO_DELETE);
         },
         true},
        {"a text moved", select(0),
         [](CPhotoMeasureDlg& w) {
             Press(w.m_hWnd, IDC_PHOTO_MOVE);
             w.Canvas()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 400));
         },
         true},
        {"the picture mirrored", {}, mirror, true},
        {"the picture mirrored back",
         {},
         [mirror](CPhotoMeasureDlg& w) {
             mirror(w);
             mirror(w);
         },
         false},
        {"reverted and a text",
         {},
         [](CPhotoMeasureDlg& w) {
             Press(w.m_hWnd, IDC_PHOTO_REVERT);
             AddShape(w, u"new");
         },
         true},
    };
    const std::u16string picture = Picture("mark.bmp", 640, 480);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ms::test::ResetSeams();
        const std::string saved = "mark" + std::to_string(++n) + "_200X.bmp";
        CPhotoMeasureDlg& w = Open(picture);
        ASSERT_NE(w.Canvas(), nullptr);
        AddShape(w, u"one");
        AddShape(w, u"two", CPoint(200, 200));
        if (c.before)
            c.before(w);
        ms::test::AnswerFileDialog(ms::FromUtf8((program_ / saved).string()));
        Press(w.m_hWnd, IDC_PHOTO_SAVE_AS);
        ASSERT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Save successfully!"});
        ms::test::ResetSeams();
        c.after(w);
        ASSERT_TRUE(w.Canvas()->HasShapes());
        const std::vector<std::u16string> changeBoxes = MessageBoxes();
        // No lets the shapes go: the window maximises with a new, empty canvas.
        ms::test::AnswerMessageBox(IDNO);
        w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        Pump();
        std::vector<std::u16string> expected = changeBoxes;
        if (c.asks)
            expected.push_back(u"Save changes to...");
        EXPECT_EQ(MessageBoxes(), expected);
        EXPECT_TRUE(w.IsZoomed());
        EXPECT_FALSE(w.Canvas()->HasShapes());
        w.DestroyWindow();
        Pump();
    }
}

TEST_F(PhotoMeasureTest, PictureOperationsChangeTheCanvasPictureAndRevertReloadsTheFile) {
    CPhotoMeasureDlg& w = Open(Picture("ops.bmp", 64, 48));
    ASSERT_NE(w.Canvas(), nullptr);
    CDibImage& image = *w.Canvas()->m_image;
    const std::vector<BYTE> original = Pixels(image);
    AddShape(w, u"stay");
    const POINT shapeAt = w.Canvas()->m_shapes.GetAt(0)->m_points[0];

    Choose(w, IDC_PHOTO_OPERATION, 1264);
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 120);
    EXPECT_EQ(image.GetPixelColor(63, 0).rgbRed, 40);
    Choose(w, IDC_PHOTO_OPERATION, 1264);
    EXPECT_EQ(Pixels(image), original);

    Choose(w, IDC_PHOTO_OPERATION, 1268);
    Choose(w, IDC_PHOTO_OPERATION, 1268);
    EXPECT_EQ(image.GetPixelColor(63, 0).rgbRed, 140);
    Choose(w, IDC_PHOTO_OPERATION, 1267);
    EXPECT_EQ(image.GetPixelColor(63, 0).rgbRed, 255 - 140);
    ASSERT_EQ(w.Canvas()->m_shapes.GetSize(), 1);
    EXPECT_EQ(w.Canvas()->m_shapes.GetAt(0)->m_points[0].x, shapeAt.x);
    EXPECT_EQ(w.Canvas()->m_tool, TOOL_NONE);

    Press(w.m_hWnd, IDC_PHOTO_REVERT);
    ASSERT_NE(w.Canvas(), nullptr);
    CDibImage& reloaded = *w.Canvas()->m_image;
    EXPECT_EQ(Pixels(reloaded), original);
    EXPECT_FALSE(w.Canvas()->HasShapes());
}

// The file is read again before anything of the canvas goes. Once it is gone, Revert says so
// and leaves the picture, as the operations made it, and its shapes; a change of window size,
// whose new view starts without shapes, shows that picture too, asking only about the shapes.
// With the file back, Revert reloads it.
TEST_F(PhotoMeasureTest, WithoutItsFileRevertAndTheViewsKeepThePictureShown) {
    const std::u16string path = Picture("gone.bmp", 64, 48);
    CPhotoMeasureDlg& w = Open(path);
    ASSERT_NE(w.Canvas(), nullptr);
    const std::vector<BYTE> original = Pixels(*w.Canvas()->m_image);
    Choose(w, IDC_PHOTO_OPERATION, 1267);
    const std::vector<BYTE> negative = Pixels(*w.Canvas()->m_image);
    ASSERT_NE(negative, original);
    AddShape(w, u"stay");
    std::filesystem::remove(program_ / "gone.bmp");

    CMeasureCanvas* canvas = w.Canvas();
    Press(w.m_hWnd, IDC_PHOTO_REVERT);
    EXPECT_EQ(MessageBoxes(), std::vector<std::u16string>{u"Can not Open file"});
    ASSERT_EQ(w.Canvas(), canvas);
    ASSERT_TRUE(canvas->HasPicture());
    EXPECT_EQ(Pixels(*canvas->m_image), negative);
    EXPECT_EQ(canvas->m_shapes.GetSize(), 1);

    const struct {
        UINT command;
        CanvasViewMode view;
        std::vector<std::u16string> boxes;
    } sizes[] = {
        {SC_MAXIMIZE, CANVAS_VIEW_FULL_SIZE, {u"Save changes to..."}},
        {SC_RESTORE, CANVAS_VIEW_FIXED, {}},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.view);
        ms::test::ResetSeams();
        if (w.Canvas()->HasShapes())
            ms::test::AnswerMessageBox(IDNO); // the shape may go, unsaved
        w.SendMessage(WM_SYSCOMMAND, size.command, 0);
        Pump();
        ASSERT_NE(w.Canvas(), nullptr);
        EXPECT_EQ(w.Canvas()->m_viewMode, size.view);
        EXPECT_EQ(MessageBoxes(), size.boxes);
        ASSERT_TRUE(w.Canvas()->HasPicture());
        EXPECT_EQ(Pixels(*w.Canvas()->m_image), negative);
    }

    Picture("gone.bmp", 64, 48);
    ms::test::ResetSeams();
    AddShape(w, u"goes");
    Press(w.m_hWnd, IDC_PHOTO_REVERT);
    EXPECT_TRUE(MessageBoxes().empty());
    ASSERT_NE(w.Canvas(), nullptr);
    EXPECT_EQ(Pixels(*w.Canvas()->m_image), original);
    EXPECT_FALSE(w.Canvas()->HasShapes());
}

TEST_F(PhotoMeasureTest, AnUnreadablePictureLeavesAWindowWithoutCanvasWhoseCommandsDoNothing) {
    std::ofstream(program_ / "broken.bmp") << "not a picture";
    CPhotoMeasureDlg& w = Open(ms::FromUtf8((program_ / "broken.bmp").string()));
    EXPECT_EQ(w.Canvas(), nullptr);
    for (UINT command : {1264u, 1268u, 1279u, 1318u})
        Choose(w, IDC_PHOTO_OPERATION, command);
    Choose(w, IDC_PHOTO_MEASURE, 1256);
    Press(w.m_hWnd, IDC_PHOTO_REVERT);
    Press(w.m_hWnd, IDC_PHOTO_SAVE_AS);
    EXPECT_TRUE(ms::test::ShownCommonDialogs().empty());
    EXPECT_TRUE(MessageBoxes().empty());
}

} // namespace
