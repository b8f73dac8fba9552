// What a typed length reads as, and which calibrated magnifications can be kept.
#include "measure/CalibrationRules.h"

#include "measure/Units.h"

#include "platform/win/core/WString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

TEST(CalibrationRulesTest, ATypedLengthIsANumberAboveZeroWithACommaOrAPointAsDecimalMark) {
    const struct {
        const char16_t* typed;
        double length; // 0: refused
    } cases[] = {
        {u"1.5", 1.5},   {u"1,5", 1.5},     {u"  2.5 mm", 2.5}, {u"3abc", 3}, {u"0,001", 0.001},
        {u"1e20", 1e20}, {u"1e308", 1e308}, {u",5", 0.5},       {u"", 0},     {u"   ", 0},
        {u"abc", 0},     {u"0", 0},         {u"0,0", 0},        {u"-1", 0},   {u"-1,5", 0},
        {u"1e400", 0},   {u"1e-400", 0},    {u"inf", 0},        {u"nan", 0},  {u"1,234.5", 0},
        {u"1.234,5", 0}, {u"1,2,3", 0},     {u"1.2.3", 0},      {u",", 0},
    };
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // A German locale changes nothing: the numbers stay "C" numerics with the comma added.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        for (const auto& c : cases) {
            const std::optional<double> length = TypedLength(c.typed);
            const std::string what = ms::ToUtf8(c.typed) + " under " + locale;
            EXPECT_EQ(length.has_value(), c.length != 0) << what;
            if (length)
                EXPECT_DOUBLE_EQ(*length, c.length) << what;
        }
    }
    std::setlocale(LC_ALL, old.c_str());
}

// A magnification field's text: digits and one point at most, no longer than the field, above
// 0; the same under a German locale.
TEST(CalibrationRulesTest, ATypedMagnificationIsDigitsAndOnePointAsLongAsItsFieldAboveZero) {
    const struct {
        const char16_t* typed;
        double magnification; // 0: refused
    } cases[] = {
        {u"200", 200},     {u"200.5", 200.5}, {u"60.0", 60}, {u"60.", 60},  {u".5", 0.5},
        {u"99999", 99999}, {u"0.001", 0.001}, {u"1e308", 0}, {u"1E3", 0},   {u"1,5", 0},
        {u"1.2.3", 0},     {u"abc", 0},       {u"", 0},      {u".", 0},     {u"0", 0},
        {u"0.0", 0},       {u"-5", 0},        {u"+5", 0},    {u" 60", 0},   {u"60 ", 0},
        {u"123456", 0},    {u"60x", 0},       {u"inf", 0},   {u"0x1p3", 0},
    };
    const std::string old = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        for (const auto& c : cases) {
            const std::optional<double> magnification = TypedMagnification(c.typed);
            const std::string what = ms::ToUtf8(c.typed) + " under " + locale;
            EXPECT_EQ(magnification.has_value(), c.magnification != 0) << what;
            if (magnification)
                EXPECT_DOUBLE_EQ(*magnification, c.magnification) << what;
        }
    }
    std::setlocale(LC_ALL, old.c_str());
    // A field that holds more takes more.
    EXPECT_EQ(TypedMagnification(u"123456", 6), 123456.0);
    EXPECT_FALSE(TypedMagnification(u"1234567", 6));
}

// A calibration is usable from where it still shows above 0 at one decimal to where one pixel
// is the finest step a label shows; beyond either end it is refused.
TEST(CalibrationRulesTest, ACalibrationIsUsableFromOneDecimalAboveZeroToAPixelOfTheFinestStep) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double usable : {0.05, 0.1, 48.3, 1000.0, 99999.0,
                          std::nextafter(kLargestCalibration, 0.0), kLargestCalibration})
        EXPECT_TRUE(UsableCalibration(usable)) << usable;
    for (double unusable : {0.0, -1.0, 0.0499, std::nextafter(kSmallestCalibration, 0.0), 6.4e-19,
                            1e-306, std::nextafter(kLargestCalibration, inf), 3.2e6, 1e12, 1e300,
                            -kLargestCalibration, inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(UsableCalibration(unusable)) << unusable;
}

// The largest calibration is where one pixel, at its longest (the larger capture sizes' unit
// scale), reads the finest step of a label in the finest unit: 0.00001 mil at five decimals. In
// every coarser unit and at the smaller capture sizes a pixel reads less there, so beyond it no
// unit's label tells neighbouring pixels apart.
TEST(CalibrationRulesTest, AtTheLargestCalibrationAPixelIsTheFinestStepOfALabel) {
    const double finest =
        LengthFromPixels(1.0, UnitScale(u"mil", 1, 1600, 1200), kLargestCalibration);
    EXPECT_NEAR(finest, 1e-5, 1e-7);
    EXPECT_EQ(MeasureLabel(LabelKind::Length, finest, 5, u"mil"), CString(u"L:0.00001mil"));
    for (const char16_t* unit : {u"mm", u"cm", u"mil", u"inch"})
        for (int has1600x1200 : {0, 1})
            EXPECT_LE(
                LengthFromPixels(1.0, UnitScale(unit, has1600x1200, 640, 480), kLargestCalibration),
                finest)
                << ms::ToUtf8(unit) << has1600x1200;
    // Well beyond it, a line of a hundred pixels reads nothing at all.
    EXPECT_EQ(MeasureLabel(LabelKind::Length,
                           LengthFromPixels(100.0, UnitScale(u"mil", 1, 1600, 1200), 1e9), 5,
                           u"mil"),
              CString(u"L:0.00000mil"));
}

// What a typed length gives for a line of 200 pixels in mm at the larger capture sizes: the
// calibration of a typical length is kept, that of a length below about 0.0000508 mm or above
// about 3200 mm is refused, "1e-300" and "1e300" among them.
TEST(CalibrationRulesTest, TheCalibrationOfATypedLengthAgainstTheBounds) {
    const double pixels = 200.0, s = UnitScale(u"mm", 1, 1600, 1200);
    const struct {
        const char16_t* typed;
        bool kept;
    } cases[] = {
        {u"1", true},       {u"0,5", true},  {u"0.000051", true}, {u"0.00005", false},
        {u"1e-300", false}, {u"3199", true}, {u"3201", false},    {u"1e300", false},
        {u"1e-5", false},   {u"25.4", true},
    };
    for (const auto& c : cases) {
        const std::optional<double> length = TypedLength(c.typed);
        ASSERT_TRUE(length) << ms::ToUtf8(c.typed);
        EXPECT_EQ(UsableCalibration(pixels * s * 10.0 / *length), c.kept) << ms::ToUtf8(c.typed);
    }
}

} // namespace
