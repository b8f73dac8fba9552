// The camera's setting requests of a window, sent off the user-interface thread: a camera that
// takes its time, or never answers, holds neither the window nor the live view. One thread of
// its own sends them one after another, in the order they were handed over, so that the camera
// gets the operator's changes in the order made. A job is one or more requests, sent in turn up
// to the first the camera does not take (the Video Setting's six defaults stop there, with one
// answer). Each job's answer waits to be taken (Take), and the window is told by a posted
// message that one waits. A value of one setting that is not sent yet gives way to a newer value
// of the same setting, so that a camera slower than the operator's hand gets the last value
// asked, not every value on the way there.
//
// The destructor calls off the request in flight at once (no waiting for a camera's time-out)
// and sends none of those still waiting: the window that asked is closing.
#pragma once

#include "wifi/CameraRequest.h"

#include "platform/win/WinTypes.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wifi {

class CameraRequests {
public:
    using Ticket = unsigned long long;

    struct Answer {
        Ticket ticket = 0;
        bool whole = false;  // the camera took every request of the job
        size_t taken = 0;    // the job's requests it took, from the first on
        CameraReply refusal; // unless whole: why the next one was not taken
    };

    // `window` receives `message` (no parameters) whenever an answer waits to be taken.
    CameraRequests(HWND window, UINT message);
    CameraRequests(const CameraRequests&) = delete;
    CameraRequests& operator=(const CameraRequests&) = delete;
    ~CameraRequests();

    // Queues the job `urls`, sent after every job queued before; its ticket (never 0) comes
    // back with its answer. A job that sets one setting alone names it in `setting` (not 0): a
    // job of the same setting still waiting takes these urls in its place instead, and its
    // ticket comes back (its old urls are never sent), unless a job of no setting (a size
    // switch, the defaults) waits after it: what was asked before such a job goes before it.
    Ticket Send(std::vector<std::string> urls, int setting = 0);
    // The answers that came since the last call, oldest first.
    std::vector<Answer> Take();

private:
    struct Job {
        Ticket ticket;
        std::vector<std::string> urls;
        int setting; // as Send's, 0 for none
    };
    void Run();

    HWND window_;
    UINT message_;
    CameraCallOff callOff_;
    std::mutex mutex_;
    std::condition_variable wake_; // a job was queued, or the requests end
    std::deque<Job> queue_;        // guarded by mutex_
    std::vector<Answer> answers_;  // guarded by mutex_
    Ticket lastTicket_ = 0;        // guarded by mutex_
    bool ending_ = false;          // guarded by mutex_
    std::thread thread_;
};

// What the operator is told when a request was not taken: "set format error", and on a line of
// its own the HTTP status the camera answered (printable and cut as the stream's statuses are),
// when it answered one.
std::u16string CameraFailureText(const CameraReply& reply);

} // namespace wifi
