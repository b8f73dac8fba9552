#include "wifi/CameraRequest.h"

// The functions as plain declarations (no type-checking macros): they are called through
// pointers.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <string_view>

namespace {

size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Each header line of the answer comes here whole; the status line is kept (the last one, should
// an interim answer come first).
size_t KeepStatusLine(char* data, size_t size, size_t count, void* kept) {
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/"))
        static_cast<std::string*>(kept)->assign(data,
                                                std::min(bytes, CameraReply::kStatusLineKept));
    return bytes;
}

// libcurl, loaded by the first request instead of with the program: it brings some twenty-five
// libraries along (TLS, Kerberos, LDAP, SSH), whose loading came before the main window.
struct Curl {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
};

std::atomic<const Curl*> g_loaded{nullptr};
std::atomic<long> g_timeoutForTests{0};

template <class F> void Bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
}

// Null when the library or a function is missing.
const Curl* LoadCurl() {
    static const Curl* const curl = []() -> const Curl* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Curl f;
        Bind(library, f.easy_init, "curl_easy_init");
        Bind(library, f.easy_setopt, "curl_easy_setopt");
        Bind(library, f.easy_getinfo, "curl_easy_getinfo");
        Bind(library, f.easy_cleanup, "curl_easy_cleanup");
        Bind(library, f.multi_init, "curl_multi_init");
        Bind(library, f.multi_add_handle, "curl_multi_add_handle");
        Bind(library, f.multi_remove_handle, "curl_multi_remove_handle");
        Bind(library, f.multi_perform, "curl_multi_perform");
        Bind(library, f.multi_poll, "curl_multi_poll");
        Bind(library, f.multi_wakeup, "curl_multi_wakeup");
        Bind(library, f.multi_info_read, "curl_multi_info_read");
        Bind(library, f.multi_cleanup, "curl_multi_cleanup");
        Bind(library, f.global_cleanup, "curl_global_cleanup");
        const bool whole = f.easy_init && f.easy_setopt && f.easy_getinfo && f.easy_cleanup &&
                           f.multi_init && f.multi_add_handle && f.multi_remove_handle &&
                           f.multi_perform && f.multi_poll && f.multi_wakeup && f.multi_info_read &&
                           f.multi_cleanup && f.global_cleanup;
        return whole ? &f : nullptr;
    }();
    g_loaded.store(curl);
    return curl;
}

// The request's transfer until it ends or is called off; its result, or CURLE_ABORTED_BY_CALLBACK
// when called off.
CURLcode Perform(const Curl& lib, CURLM* multi, CameraCallOff* callOff) {
    for (;;) {
        if (callOff && callOff->CalledOff())
            return CURLE_ABORTED_BY_CALLBACK;
        int running = 0;
        if (lib.multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (!running)
            break;
        // Waits for the camera, for libcurl's next time-out, or for CallOff's wake-up.
        lib.multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = lib.multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

} // namespace

void CameraCallOff::CallOff() {
    std::lock_guard lock(mutex_);
    calledOff_ = true;
    // The request in flight is woken where it waits; its handle stays valid under the lock.
    if (watched_)
        if (const Curl* lib = g_loaded.load())
            lib->multi_wakeup(static_cast<CURLM*>(watched_));
}

bool CameraCallOff::CalledOff() const {
    std::lock_guard lock(mutex_);
    return calledOff_;
}

void CameraCallOff::Watch(void* multiHandle) {
    std::lock_guard lock(mutex_);
    watched_ = multiHandle;
}

CameraReply AskCamera(const std::string& url, CameraCallOff* callOff) {
    CameraReply reply;
    const Curl* lib = LoadCurl();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    CURLM* multi = curl ? lib->multi_init() : nullptr;
    if (!multi) {
        if (curl)
            lib->easy_cleanup(curl);
        // No request could be made; nothing is reported, as nothing was sent.
        reply.outcome = CameraReply::Outcome::Taken;
        return reply;
    }
    const long timeout =
        g_timeoutForTests.load() > 0 ? g_timeoutForTests.load() : kCameraRequestTimeoutSeconds;
    lib->easy_setopt(curl, CURLOPT_USERPWD, CAMERA_USERPWD);
    lib->easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The camera is on the local network: a proxy of the environment is never asked.
    lib->easy_setopt(curl, CURLOPT_PROXY, "");
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, &KeepStatusLine);
    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &reply.statusLine);
    lib->multi_add_handle(multi, curl);
    if (callOff)
        callOff->Watch(multi);
    const CURLcode result = Perform(*lib, multi, callOff);
    if (callOff)
        callOff->Watch(nullptr);
    if (result == CURLE_OK)
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.code);
    lib->multi_remove_handle(multi, curl);
    lib->multi_cleanup(multi);
    lib->easy_cleanup(curl);
    if (result == CURLE_ABORTED_BY_CALLBACK)
        reply.outcome = CameraReply::Outcome::CalledOff;
    else if (result != CURLE_OK)
        reply.outcome = CameraReply::Outcome::NoAnswer;
    else if (reply.code >= 400 && reply.code <= 599)
        reply.outcome = CameraReply::Outcome::Refused;
    else
        reply.outcome = CameraReply::Outcome::Taken;
    return reply;
}

bool SendCameraGet(const std::string& url) {
    return AskCamera(url).Taken();
}

void EndCameraRequests() {
    // A program that sent no request has nothing to end (and loads nothing for it).
    if (const Curl* lib = g_loaded.load())
        lib->global_cleanup();
}

void SetCameraRequestTimeoutForTests(long seconds) {
    g_timeoutForTests.store(std::max(0L, seconds));
}
