// Wavenor's "Calibration" dialog: the real length of the line just drawn for a calibration,
// typed in millimetres and left in g_actualDistance in the current unit, and the arithmetic
// that turns that length into a calibrated magnification.
#pragma once

#include "measure/InputDlgs.h"

#include "platform/mfc/AfxWin.h"

// The magnification at which a line of `pixels` (in the space calibrations are made in) reads
// `distance` with the view's pixel scale: pixels x pixelScale x 10 / distance. 0 when the line
// or the distance is not above 0, so no calibration comes out of a degenerate line.
double CalibratedZoomOf(double pixels, double pixelScale, double distance);

// The label of a calibration line after its dialog: "L:..." of its length at the last
// calibration's magnification. Before any calibration (calibratedZoom 0, a dialog cancelled in
// a fresh run) the line reads at the current magnification like any other line.
CString CalibrationLineLabel(double pixels, double pixelScale, double calibratedZoom,
                             double zoomScale);

class CWifiCalibrationDlg : public CDialog {
public:
    // `calibrationOf`: the calibrated magnification a length in the current unit gives the line.
    explicit CWifiCalibrationDlg(CWnd* parent = nullptr, CalibrationOf calibrationOf = {});

    BOOL OnInitDialog() override;
    // Reads the typed millimetres (CalibrationLengthOf: "1,5" is 1.5), converts them into the
    // current unit and closes with IDOK. A length that is no number above 0, or whose
    // calibration cannot be kept, shows "EnterDigital"; the dialog stays open, nothing stored.
    void OnOK() override;

private:
    CalibrationOf m_calibrationOf;
};
