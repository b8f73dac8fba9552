#include "wifi/HttpStatusLine.h"

namespace wifi {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipSpaces(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    return s.substr(i);
}

// The leading word of `s` (up to a space), taken off `s`.
std::string_view TakeWord(std::string_view& s) {
    size_t i = 0;
    while (i < s.size() && !IsSpace(s[i]))
        ++i;
    const std::string_view word = s.substr(0, i);
    s.remove_prefix(i);
    return word;
}

// The status code: exactly three digits, 100-599; 0 for anything else.
int StatusCode(std::string_view word) {
    if (word.size() != 3)
        return 0;
    int code = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return 0;
        code = code * 10 + (c - '0');
    }
    return code >= 100 && code <= 599 ? code : 0;
}

HttpStatusLine WithReason(int code, std::string_view reason) {
    HttpStatusLine status;
    status.valid = true;
    status.code = code;
    status.text = std::to_string(code);
    const std::string words =
        PrintableCut(reason, HttpStatusLine::kLongest - status.text.size() - 1);
    if (!words.empty())
        status.text += ' ' + words;
    return status;
}

} // namespace

std::string PrintableCut(std::string_view text, size_t longest) {
    std::string kept;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            break;
        if (c >= 0x20 && c < 0x7F && (c != ' ' || !kept.empty()))
            kept += c;
    }
    // Trimmed before the cut, so that trailing spaces take no room from the words.
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    if (kept.size() > longest)
        kept.resize(longest);
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    return kept;
}

HttpStatusLine HttpStatusLine::Parse(std::string_view line) {
    std::string_view rest = line;
    TakeWord(rest); // the version
    rest = SkipSpaces(rest);
    const int code = StatusCode(TakeWord(rest));
    if (code)
        return WithReason(code, rest);
    HttpStatusLine status;
    status.text = PrintableCut(line, kLongest);
    return status;
}

HttpStatusLine HttpStatusLine::FromParts(int code, std::string_view reason) {
    if (code >= 100 && code <= 599)
        return WithReason(code, reason);
    HttpStatusLine status;
    status.text = PrintableCut(std::to_string(code) + ' ' + std::string(reason), kLongest);
    return status;
}

} // namespace wifi
