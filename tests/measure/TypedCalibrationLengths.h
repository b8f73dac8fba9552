// The lengths an operator may type for a calibration line, as both programs' calibration tests
// give them: what each must be read as, or that it is refused (a comma is a decimal mark; no
// number, 0 and below, and lengths no calibration can be kept for are refused).
#pragma once

namespace mstest {

struct TypedCalibrationLength {
    const char16_t* typed;
    double length; // 0: refused
};

inline constexpr TypedCalibrationLength kTypedCalibrationLengths[] = {
    {u"1.5", 1.5}, {u"1,5", 1.5}, {u"abc", 0}, {u"0", 0},      {u"-1", 0},
    {u"1e20", 0},  {u"1e308", 0}, {u"", 0},    {u"1e-300", 0},
};

} // namespace mstest
