// What a calibration may be made of: the real length an operator types for a calibration line,
// the magnification typed into a magnification field, and the calibrated magnification that is
// shown, stored and read back. Both programs ask for the length and keep the magnification per
// magnification text in "CalibrationIni.ini".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// A number as an operator types it: blanks before it skipped, the number at the start taken
// ("3abc" and "2.5 mm" read 3 and 2.5; "C" numerics under any locale), and a comma read as the
// decimal mark when the text holds one comma and no point, as many of the programs' languages
// write it ("1,5" is 1.5). Nothing when no number starts the text, when the number runs on into
// a comma or point it cannot hold ("1,234.5", "1.2.3", which must not silently read 1), or when
// it is not finite ("1e400", "inf").
std::optional<double> TypedNumber(std::u16string_view text);

// A typed real length: a TypedNumber above 0.
std::optional<double> TypedLength(std::u16string_view text);

// The range of the calibrated magnifications that can be kept. A length is pixels x the unit
// scale x 10 / magnification, so the magnification is pixels per unit up to the unit scale.
//
// The smallest is the least that is still above 0 at the one decimal its fields show and that
// calibration files written with one decimal keep: a smaller one shows as "0.0", reads back as
// no calibration from such a file and turns every length into an absurd number. Down to it a
// pixel is at most 16 mm (630 mil) long, so the lengths and areas of any picture stay numbers
// that labels and exports write in full.
//
// The largest is where one pixel is as long as the finest step a label can show. Labels have at
// most five decimals, 0.00001 of the unit; the mil is the finest unit, and a pixel at
// magnification 1 is at most 800 micrometres, 31.5 mil (ten times the unit scale of the larger
// capture sizes). Above some 31.5 / 0.00001 a pixel is shorter than any label's step in every
// unit: the labels no longer tell neighbouring pixels apart, and far above it every line reads 0
// (a length typed as "1e-300" asks for a magnification of some 300 digits). The bound is the
// one earlier copies computed with a mil rounded to 0.0394 per micrometre (31.52 mil a pixel),
// kept so that every calibration file they wrote reads as it did; there a pixel still reads the
// finest step, 0.00001 mil. Up to it a
// magnification has at most seven digits before the point: the calibration file's fifteen
// significant digits in fixed notation keep eight decimals of it, and its fields show it in at
// most nine characters.
inline constexpr double kSmallestCalibration = 0.05;
inline constexpr double kLargestCalibration = 3152000.0;

// Whether a calibrated magnification can divide lengths: a finite number from
// kSmallestCalibration to kLargestCalibration.
bool UsableCalibration(double calibrated);

// The characters every typed-magnification field of both programs holds.
inline constexpr size_t kMagnificationChars = 5;

// A typed magnification: digits with at most one point (at least one digit), no more than
// `capacity` characters, above 0. Nothing for anything else: a sign, blanks, a comma, an
// exponent ("1e308" fits five characters and would make every length 0 and name a
// calibration by a number of hundreds of digits), a second point, or a text longer than its
// field holds (one set from elsewhere). Such a text counts as no magnification.
std::optional<double> TypedMagnification(std::u16string_view text,
                                         size_t capacity = kMagnificationChars);

// A calibrated magnification as the calibration file keeps it: digits with at most one point
// (all CalibrationValueText writes), or with one comma and no point as its decimal mark (as a
// copy writing the language's numbers left it: "187,5" is 187.5), and a UsableCalibration.
// Nothing for any other entry ("1e308", "-1", " 187.5", "abc", "0.0", "5000000.0"), which then
// counts as no calibration.
std::optional<double> StoredCalibration(std::u16string_view text);
