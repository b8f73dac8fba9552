// The first line of a camera's HTTP answer ("HTTP/1.1 500 Internal Server Error") as Wavenor
// shows it and logs it. The line comes from the network: its code counts only as three digits
// from 100 to 599, and what is shown of it is printable ASCII and at most kLongest characters,
// however long the line or whatever bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wifi {

struct HttpStatusLine {
    static constexpr size_t kLongest = 64;

    // Read as an HTTP client reads it: the first word is the version, the next the code, the
    // rest the reason.
    static HttpStatusLine Parse(std::string_view line);
    // A code and reason known apart ("HTTP error %d %s" of FFmpeg's log, where the line itself
    // was not seen).
    static HttpStatusLine FromParts(int code, std::string_view reason);

    bool valid = false; // the code is three digits, 100-599
    int code = 0;       // when valid
    // The code and the reason ("500 Internal Server Error") when valid, else the line itself:
    // printable ASCII, spaces trimmed, at most kLongest characters.
    std::string text;
};

// `text` up to its first line end, with what is not printable ASCII left out and the spaces at
// either end trimmed, cut to at most `longest` characters.
std::string PrintableCut(std::string_view text, size_t longest);

} // namespace wifi
