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
        {u"1.5", 1.5},      {u"1,5", 1.5},      {u"  2.5 mm", 2.5}, {u"3abc", 3},
        {u"0,001", 0.001},  {u"1e20", 1e20},    {u"1e308", 1e308},  {u",5", 0.5},
        {u"", 0},           {u"   ", 0},        {u"abc", 0},        {u"0", 0},
        {u"0,0", 0},        {u"-1", 0},         {u"-1,5", 0},       {u"1e400", 0},
        {u"1e-400", 0},     {u"inf", 0},        {u"nan", 0},        {u"1,234.5", 0},
        {u"1.234,5", 0},    {u"1,2,3", 0},      {u"1.2.3", 0},      {u",", 0},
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

TEST(CalibrationRulesTest, ACalibrationIsUsableWhenItShowsAboveZeroAtOneDecimal) {
    for (double usable : {0.05, 0.1, 48.3, 1e12})
        EXPECT_TRUE(UsableCalibration(usable)) << usable;
    for (double unusable : {0.0, -1.0, 0.0499, 6.4e-19, 1e-306, std::strtod("inf", nullptr),
                            std::strtod("nan", nullptr)})
        EXPECT_FALSE(UsableCalibration(unusable)) << unusable;
}

} // namespace
