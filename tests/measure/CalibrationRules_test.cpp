// What a typed length reads as, and which calibrated magnifications can be kept.
#include "measure/CalibrationRules.h"

#include "platform/win/core/WString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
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

TEST(CalibrationRulesTest, ACalibrationIsUsableWhenItShowsAboveZeroAtOneDecimal) {
    for (double usable : {0.05, 0.1, 48.3, 1e12})
        EXPECT_TRUE(UsableCalibration(usable)) << usable;
    for (double unusable : {0.0, -1.0, 0.0499, 6.4e-19, 1e-306, std::strtod("inf", nullptr),
                            std::strtod("nan", nullptr)})
        EXPECT_FALSE(UsableCalibration(unusable)) << unusable;
}

} // namespace
