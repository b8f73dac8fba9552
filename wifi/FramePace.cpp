#include "wifi/FramePace.h"

#include <algorithm>

namespace wifi {

void FramePace::Arrived(Clock::time_point arrival) {
    if (m_any) {
        // A longer wait is no frame interval (the camera was away), and one in the past none at
        // all.
        const Clock::duration interval = std::clamp<Clock::duration>(
            arrival - m_last, Clock::duration::zero(), std::chrono::seconds(1));
        if (m_count == kWindow)
            m_sum -= m_intervals[m_next];
        else
            ++m_count;
        m_intervals[m_next] = interval;
        m_sum += interval;
        m_next = (m_next + 1) % kWindow;
    }
    m_last = arrival;
    m_any = true;
}

FramePace::Clock::duration FramePace::Usual() const {
    if (m_count == 0)
        return Clock::duration::zero();
    return m_sum / static_cast<Clock::rep>(m_count);
}

} // namespace wifi
