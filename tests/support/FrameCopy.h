// A copy of a frame of a synthetic camera's stream, got the way the export picture and a
// recording's first picture get theirs: the frame callback copies frames only for a still or a
// reader that waits for the frame now coming.
#pragma once

#include "capture/GrabberCallbacks.h"

#include "platform/capture/SyntheticCamera.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace mstest {

// A reader on another thread waits for the frame now coming while frames of `id` are pushed,
// until it has its copy. The frames pushed before the reader asked are shown, not copied. True
// when the copy was made; false when the device stopped streaming (after the reader's wait, a
// hang guard, ran out).
inline bool CopyNextFrame(const std::string& id) {
    std::atomic<bool> done{false};
    bool copied = false;
    std::thread reader([&] {
        copied = WaitForFrameCopy(std::chrono::seconds(60));
        done = true;
    });
    while (!done.load() && ms::capture::SyntheticCamera::Instance().PushFrame(id)) {
    }
    reader.join();
    return copied;
}

} // namespace mstest
