// The count of a benchmark that runs a fixed number of times. Header only.
#pragma once

#include <cstdlib>

namespace msbench {

// `measuring` when somebody measures; once when the tests run every benchmark briefly only to
// see that none aborts (MS_BENCH_ONCE in the environment), where a fixed count would otherwise
// hold the test run for tens of seconds under the sanitizers.
inline int FixedIterations(int measuring) {
    return std::getenv("MS_BENCH_ONCE") ? 1 : measuring;
}

} // namespace msbench
