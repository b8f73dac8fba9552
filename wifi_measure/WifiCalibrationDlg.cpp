#include "wifi_measure/WifiCalibrationDlg.h"

#include "kit/LangText.h"
#include "measure/MeasureSettings.h"
#include "measure/Units.h"

#include "platform/win/core/WString.h"
#include "res/WavenorResource.h"

namespace {
constexpr int kTextBuffer = 240;
} // namespace

double CalibratedZoomOf(double pixels, double pixelScale, double distance) {
    if (!(pixels > 0.0) || !(pixelScale > 0.0) || !(distance > 0.0))
        return 0.0;
    return pixels * pixelScale * 10.0 / distance;
}

CString CalibrationLineLabel(double pixels, double pixelScale, double calibratedZoom,
                             double zoomScale) {
    const double zoom = calibratedZoom > 0.0 ? calibratedZoom : zoomScale;
    return MeasureLabel(LabelKind::Length, LengthFromPixels(pixels, pixelScale, zoom));
}

CWifiCalibrationDlg::CWifiCalibrationDlg(CWnd* parent, CalibrationOf calibrationOf)
    : CDialog(IDD_WIFI_CALIBRATION, parent), m_calibrationOf(std::move(calibrationOf)) {}

BOOL CWifiCalibrationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    WCHAR text[kTextBuffer];
    GetLangText(u"TipCalibration", text, kTextBuffer, u"Calibration");
    SetWindowText(text);
    GetLangText(u"EnterActualDistance", text, kTextBuffer, u"Please enter actual distance (mm)");
    SetDlgItemText(IDC_WC_PROMPT, text);
    return TRUE;
}

void CWifiCalibrationDlg::OnOK() {
    const std::optional<double> length =
        CalibrationLengthOf(*this, IDC_WC_DISTANCE, m_calibrationOf,
                            [](double mm) { return MillimetresInUnit(mm, g_unitName); });
    if (!length)
        return;
    g_actualDistance = *length;
    EndDialog(IDOK);
}
