#include "wifi/CameraRequest.h"

// The functions as plain declarations (no type-checking macros): they are called through
// pointers.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <atomic>
#include <dlfcn.h>

namespace {

size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// libcurl, loaded by the first request instead of with the program: it brings some twenty-five
// libraries along (TLS, Kerberos, LDAP, SSH), whose loading came before the main window.
struct Curl {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
};

std::atomic<const Curl*> g_loaded{nullptr};

// Null when the library or a function is missing.
const Curl* LoadCurl() {
    static const Curl* const curl = []() -> const Curl* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Curl functions;
        functions.easy_init =
            reinterpret_cast<decltype(&curl_easy_init)>(dlsym(library, "curl_easy_init"));
        functions.easy_setopt =
            reinterpret_cast<decltype(&curl_easy_setopt)>(dlsym(library, "curl_easy_setopt"));
        functions.easy_perform =
            reinterpret_cast<decltype(&curl_easy_perform)>(dlsym(library, "curl_easy_perform"));
        functions.easy_cleanup =
            reinterpret_cast<decltype(&curl_easy_cleanup)>(dlsym(library, "curl_easy_cleanup"));
        functions.global_cleanup =
            reinterpret_cast<decltype(&curl_global_cleanup)>(dlsym(library, "curl_global_cleanup"));
        const bool whole = functions.easy_init && functions.easy_setopt && functions.easy_perform &&
                           functions.easy_cleanup && functions.global_cleanup;
        return whole ? &functions : nullptr;
    }();
    g_loaded.store(curl);
    return curl;
}

} // namespace

bool SendCameraGet(const std::string& url) {
    const Curl* lib = LoadCurl();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl)
        return true; // no request could be made; nothing is reported, as nothing was sent
    lib->easy_setopt(curl, CURLOPT_USERPWD, CAMERA_USERPWD);
    lib->easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The camera is on the local network: a proxy of the environment is never asked.
    lib->easy_setopt(curl, CURLOPT_PROXY, "");
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kCameraRequestTimeoutSeconds);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, kCameraRequestTimeoutSeconds);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
    const CURLcode result = lib->easy_perform(curl);
    lib->easy_cleanup(curl);
    return result == CURLE_OK;
}

void EndCameraRequests() {
    // A program that sent no request has nothing to end (and loads nothing for it).
    if (const Curl* lib = g_loaded.load())
        lib->global_cleanup();
}
