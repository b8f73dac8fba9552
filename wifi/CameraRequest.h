// One request to the camera: an HTTP GET with basic authentication, its answer's body thrown
// away. The camera took the request when it answered with a status below 400; an answer with an
// HTTP error status (a refused authentication, a camera that fails) is a refusal, which the
// reply tells with the status line the camera sent; no connection or no answer within the
// time-outs is a failure without one. A request lasts at most kCameraRequestTimeoutSeconds, and
// another thread may call it off sooner (CameraCallOff): a camera that takes the connection and
// never answers holds the thread that asks for that long at most, and a request called off ends
// at once. Any thread; the windows' requests go through the worker of CameraRequests.h, never
// the UI thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

// The camera's user name and password, "user:password".
inline constexpr const char* CAMERA_USERPWD = "opera:tulip";
inline constexpr long kCameraRequestTimeoutSeconds = 3;

struct CameraReply {
    enum class Outcome {
        Taken,     // an answer with a status below 400
        Refused,   // an answer with an HTTP error status (400-599)
        NoAnswer,  // no connection, no answer in time, an answer that is no HTTP
        CalledOff, // CameraCallOff ended it
    };
    // A status line is kept up to this many bytes: enough for what is shown of it
    // (wifi::HttpStatusLine), whatever a camera sends.
    static constexpr size_t kStatusLineKept = 1024;

    Outcome outcome = Outcome::NoAnswer;
    long code = 0;          // the answer's status code, when an answer came
    std::string statusLine; // the answer's status line as it came, up to kStatusLineKept bytes

    bool Taken() const { return outcome == Outcome::Taken; }
};

// Lets another thread end the requests made with it: the one in flight ends at once, and those
// made afterwards end before they begin, each as CalledOff.
class CameraCallOff {
public:
    // Any thread.
    void CallOff();
    bool CalledOff() const;

private:
    friend CameraReply AskCamera(const std::string& url, CameraCallOff* callOff);
    // The request in flight, which CallOff wakes; null once it ended.
    void Watch(void* multiHandle);

    mutable std::mutex mutex_;
    bool calledOff_ = false;  // guarded by mutex_
    void* watched_ = nullptr; // guarded by mutex_
};

// Sends the request and waits for its end; with `callOff`, another thread may end it sooner.
CameraReply AskCamera(const std::string& url, CameraCallOff* callOff = nullptr);
// True when the camera took the request (AskCamera's Taken).
bool SendCameraGet(const std::string& url);
// Ends libcurl's global state; the next request starts it again. Only once no request runs.
void EndCameraRequests();

// Tests: the time-out of the requests that begin from now on, so that a test can keep one
// waiting on a camera that holds its answer; 0 gives back kCameraRequestTimeoutSeconds.
void SetCameraRequestTimeoutForTests(long seconds);
