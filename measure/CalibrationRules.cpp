#include "measure/CalibrationRules.h"

#include "platform/win/core/WString.h"

#include <algorithm>
#include <cmath>
#include <string>

std::optional<double> TypedNumber(std::u16string_view text) {
    std::u16string s(text);
    if (std::count(s.begin(), s.end(), u',') == 1 && s.find(u'.') == std::u16string::npos)
        std::replace(s.begin(), s.end(), u',', u'.');
    WCHAR* end = nullptr;
    const double value = wcstod(s.c_str(), &end);
    const size_t used = static_cast<size_t>(end - s.c_str());
    if (used == 0 || (used < s.size() && (s[used] == u',' || s[used] == u'.')) ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> TypedLength(std::u16string_view text) {
    const std::optional<double> value = TypedNumber(text);
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return value;
}

bool UsableCalibration(double calibrated) {
    return std::isfinite(calibrated) && calibrated >= kSmallestCalibration &&
           calibrated <= kLargestCalibration;
}

namespace {

// Digits with at most one point and at least one digit, read in the "C" locale; nothing for
// any other text.
std::optional<double> PlainDecimal(std::u16string_view text) {
    size_t digits = 0, points = 0;
    for (const char16_t c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    const std::u16string s(text);
    const double value = wcstod(s.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> TypedMagnification(std::u16string_view text, size_t capacity) {
    if (text.size() > capacity)
        return std::nullopt;
    const std::optional<double> value = PlainDecimal(text);
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return value;
}

std::optional<double> StoredCalibration(std::u16string_view text) {
    std::u16string s(text);
    if (std::count(s.begin(), s.end(), u',') == 1 && s.find(u'.') == std::u16string::npos)
        std::replace(s.begin(), s.end(), u',', u'.');
    const std::optional<double> value = PlainDecimal(s);
    if (!value || !UsableCalibration(*value))
        return std::nullopt;
    return value;
}
