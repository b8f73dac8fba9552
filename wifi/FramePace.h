// The pace of a camera's frames as they arrive: the usual interval between two of them, the mean
// over the last kWindow intervals (each counted up to a second). Frames held up on the way and
// arriving together (a burst) do not shrink it, as the wait before them is in the window too;
// a camera that really changes its rate is followed within kWindow frames. A value: the live
// stream keeps one over all its frames and hands a copy to each recording's file, so that a file
// that begins with a burst spaces its frames at the camera's rate from its first frame on.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace wifi {

class FramePace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kWindow = 16;

    void Arrived(Clock::time_point arrival);
    // The usual interval; zero until two frames arrived.
    Clock::duration Usual() const;

private:
    std::array<Clock::duration, kWindow> m_intervals{};
    Clock::duration m_sum{};
    size_t m_count = 0, m_next = 0;
    Clock::time_point m_last{};
    bool m_any = false;
};

} // namespace wifi
