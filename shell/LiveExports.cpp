#include "shell/LiveExports.h"

#include "kit/SaveFolders.h"
#include "shell/LiveTools.h"
#include "shell/Magnification.h"
#include "shell/StillRoad.h"

#include "capture/CaptureWnd.h"
#include "capture/GrabberCallbacks.h"
#include "measure/MeasureExport.h"
#include "measure/Units.h"

#include "platform/mfc/AfxDlgs.h"
#include "platform/win/core/Files.h"

#include <utility>

namespace {

void ShowStop(const CString& text) {
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

// The path the operator chose in a save dialog; empty when the dialog was cancelled.
CString AskSavePath(LPCWSTR defaultExt, LPCWSTR filter) {
    CFileDialog dialog(FALSE, defaultExt, u"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

// The busy state from its start to the end of the command, whichever way it leaves.
class Busy {
public:
    explicit Busy(const std::function<void(bool)>& busy) : m_busy(busy) { m_busy(true); }
    ~Busy() { m_busy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    const std::function<void(bool)>& m_busy;
};

} // namespace

ExportPictureJob LiveExports::Picture() {
    return {CString(ms::ProgramDataDir() + u"/10000.bmp"), [this](const CString&) {
                // Live frames are not kept: the picture is the frame now coming.
                if (g_captureWnd.IsRunning())
                    WaitForFrameCopy();
                // No pointer: the frame is read under its lock, where the callback cannot
                // enlarge (free) the buffer meanwhile.
                return m_stills.Save(nullptr, 0, 1) != 0;
            }};
}

void LiveExports::ToSpreadsheet() {
    const CString path = AskSavePath(u"xls", u"xls Files(*.xls)|*.xls|xlsx Files(*.xlsx)|*.xlsx||");
    if (path.IsEmpty())
        return;
    const Busy busy(m_busy);
    ExportToSpreadsheet(path, CopyLiveShapes(), ShapeSource::Live, Picture(), ShowStop);
}

void LiveExports::ToWord() {
    const CString path = AskSavePath(u"doc", u"Doc Files(*.doc)|*.doc|Docx files(*.docx)|*.docx||");
    if (path.IsEmpty())
        return;
    const Busy busy(m_busy);
    ExportToWord(path, CopyLiveShapes(), Picture(), ShowStop);
}

void LiveExports::ToDxf() {
    const CString path = AskSavePath(u"DXF", u"dxf Files(*.dxf)|*.dxf|DXF files(*.DXF)|*.DXF||");
    if (path.IsEmpty())
        return;
    const Busy busy(m_busy);
    // The live points are preview coordinates: the capture height over the factor from
    // preview to frame pixels is the preview's height, which puts the picture's bottom row at
    // Y = 0 (480 for 640 x 480 and 1600 x 1200 alike, 512 for 1280 x 1024).
    DxfSpace space;
    space.height =
        double(g_captureHeight) / ImageScaleForCaptureSize(g_captureWidth, g_captureHeight);
    space.unitScale = UnitScale();
    space.magnification = m_zoom.Rate();
    const CString file = WithDxfExtension(path);
    std::u16string reason;
    const DxfResult result =
        ExportToDxf(m_dxf, file, CopyLiveShapes(), ShapeSource::Live, space, &reason);
    if (result != DxfResult::Saved)
        m_window.MessageBox(DxfResultText(result, file, reason), u"Error", MB_OK | MB_ICONSTOP);
}
