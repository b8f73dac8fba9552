#include "wifi/LibAv.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
}

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace wifi {

namespace {

thread_local HttpErrorLine* t_errorLine = nullptr;
// Set before the callback below is given to FFmpeg, whose threads may call it.
std::atomic<decltype(&::av_log_default_callback)> g_defaultLog{nullptr};

// FFmpeg's HTTP client logs an error answer with this format (libavformat/http.c), its code
// and the rest of the status line as arguments.
constexpr const char* kHttpErrorFormat = "HTTP error %d %s\n";

void PickUpHttpErrors(void* object, int level, const char* format, va_list args) {
    if (t_errorLine && format && std::strcmp(format, kHttpErrorFormat) == 0) {
        va_list copy;
        va_copy(copy, args);
        const int code = va_arg(copy, int);
        const char* reason = va_arg(copy, const char*);
        va_end(copy);
        HttpErrorLine::Take(code, reason);
    }
    g_defaultLog.load()(object, level, format, args);
}

// The libraries of the versions the headers describe, never unloaded.
struct Libraries {
    void* avformat =
        dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* avcodec =
        dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* avutil =
        dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
};

struct Loaded {
    LibAv functions;
    std::string error;
};

Loaded Load() {
    Loaded loaded;
    const Libraries libraries;
    for (void* library : {libraries.avformat, libraries.avcodec, libraries.avutil})
        if (!library) {
            loaded.error = dlerror();
            return loaded;
        }
#define WIFI_LIBAV_LOOK_UP(library, name)                                                          \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(libraries.library, #name));  \
    if (!loaded.functions.name) {                                                                  \
        loaded.error = "an FFmpeg function is missing: " #name;                                    \
        return loaded;                                                                             \
    }
    WIFI_LIBAV_FUNCTIONS(WIFI_LIBAV_LOOK_UP)
#undef WIFI_LIBAV_LOOK_UP
    g_defaultLog = loaded.functions.av_log_default_callback;
    loaded.functions.av_log_set_callback(&PickUpHttpErrors);
    return loaded;
}

} // namespace

const LibAv* LoadLibAv(std::string* error) {
    static const Loaded loaded = Load(); // once, whichever thread comes first
    if (error)
        *error = loaded.error;
    return loaded.error.empty() ? &loaded.functions : nullptr;
}

HttpErrorLine::HttpErrorLine() : m_outer(t_errorLine) {
    t_errorLine = this;
}

HttpErrorLine::~HttpErrorLine() {
    t_errorLine = m_outer;
}

void HttpErrorLine::Take(int code, const char* reason) {
    HttpErrorLine* line = t_errorLine;
    if (!line || code < 100 || code > 999)
        return;
    // The reason comes from the server: up to the line's end, printable characters only.
    std::string text = std::to_string(code);
    if (reason) {
        std::string words;
        for (const char* c = reason; *c && *c != '\r' && *c != '\n'; ++c)
            if (*c >= 0x20 && *c < 0x7F && words.size() + text.size() + 1 < kLongest)
                words += *c;
        while (!words.empty() && words.back() == ' ')
            words.pop_back();
        const size_t start = words.find_first_not_of(' ');
        if (start != std::string::npos)
            text += ' ' + words.substr(start);
    }
    line->m_text = text;
}

} // namespace wifi
