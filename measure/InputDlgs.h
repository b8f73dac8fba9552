// The small input dialogs that ask for a number before a tool acts: the real length of a
// calibration line, the real length of a guide line, the radius and tolerances of a tolerance
// circle, and the corner of a right-angle guide. A refused entry shows "EnterDigital" and the
// dialog stays open with the typed text.
#pragma once

#include "platform/mfc/AfxWin.h"

#include <functional>
#include <optional>

// The number at the start of an edit's text: leading blanks skipped, the longest leading part
// that forms a number taken, 0 when there is none ("3abc" is 3, "abc" is 0).
double LeadingNumber(const CString& text);

// The calibrated magnification that a real length (in the current unit) gives the line just
// drawn for a calibration.
using CalibrationOf = std::function<double(double length)>;

// The length typed into a calibration dialog's edit (TypedLength: "1,5" is 1.5), in the current
// unit after `toUnit` (none: as typed). Nothing when it is no length above 0 or the calibration
// it gives is no UsableCalibration; then "EnterDigital" has been shown and the dialog stays
// open, nothing stored.
std::optional<double> CalibrationLengthOf(const CWnd& dlg, int editId,
                                          const CalibrationOf& calibrationOf,
                                          const std::function<double(double)>& toUnit = {});

// Asks for the real length of the calibration line just drawn; OK leaves it in
// g_actualDistance (current unit). Refused (CalibrationLengthOf) are lengths that are no number
// above 0 and those whose calibration `calibrationOf` (when given) cannot keep.
class CCalibrationDlg : public CDialog {
public:
    explicit CCalibrationDlg(CWnd* parent = nullptr, CalibrationOf calibrationOf = {});
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CalibrationOf m_calibrationOf;
};

// Asks for the real length of a guide line for the ruler; the same rules into g_actualDistance.
class CLengthLineDlg : public CDialog {
public:
    explicit CLengthLineDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Asks for the radius and the two tolerances of a tolerance circle, in the current unit; any
// of them 0 is refused.
class CCircleToleranceDlg : public CDialog {
public:
    explicit CCircleToleranceDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    double m_radius = 1.0;
    double m_plusTolerance = 0.05;
    double m_minusTolerance = 0.05;
};

// Asks for the corner of a right-angle guide in preview pixels: X 1 to 639, Y 1 to 479.
class CCoordinateDlg : public CDialog {
public:
    explicit CCoordinateDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int m_x = 320;
    int m_y = 240;
};
