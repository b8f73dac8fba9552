// The texts of the message boxes shown since a point of the shown log, for tests that check
// what a command said (and that it said nothing else).
#pragma once

#include "platform/win/window/TestSeams.h"

#include <string>
#include <vector>

namespace ms::test {

// The message boxes' texts from the `from`th entry of ShownLog() on, in the order shown.
inline std::vector<std::u16string> BoxTextsSince(size_t from) {
    std::vector<std::u16string> texts;
    const std::vector<Shown>& log = ShownLog();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == Shown::MessageBox)
            texts.push_back(log[i].text);
    return texts;
}

} // namespace ms::test
