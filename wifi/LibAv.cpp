#include "wifi/LibAv.h"

#include "wifi/HttpStatusLine.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
}

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace wifi {

namespace {

thread_local HttpErrorLine* t_errorLine = nullptr;
// Set before the callback below is given to FFmpeg, whose threads may call it.
std::atomic<decltype(&::av_log_default_callback)> g_defaultLog{nullptr};

// FFmpeg's HTTP client (libavformat/http.c) logs each header line of an answer, the first being
// its status line, then the code it read from that line, and an error answer with that code
// and the rest of the line.
constexpr const char* kHeaderFormat = "header='%s'\n";
constexpr const char* kCodeFormat = "http_code=%d\n";
constexpr const char* kHttpErrorFormat = "HTTP error %d %s\n";
// FFmpeg keeps no more of a header line.
constexpr size_t kLongestHeader = 4096;

// What this thread's HTTP client logged of the answer it reads.
struct AnswerLog {
    std::string lastHeader;  // the last header line, at most kLongestHeader bytes
    bool statusRead = false; // the code was read from lastHeader, the status line, into status
    HttpStatusLine status;
};
thread_local AnswerLog t_answer;

void PassOn(void* object, int level, const char* format, va_list args) {
    if (HttpErrorLine::logForTests && format) {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string line(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, args);
        line.pop_back();
        HttpErrorLine::logForTests(level, line);
        return;
    }
    g_defaultLog.load()(object, level, format, args);
}

void Say(void* object, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PassOn(object, level, format, args);
    va_end(args);
}

void PickUpHttpAnswers(void* object, int level, const char* format, va_list args) {
    if (!format) {
        PassOn(object, level, format, args);
        return;
    }
    if (std::strcmp(format, kHeaderFormat) == 0) {
        va_list copy;
        va_copy(copy, args);
        const char* line = va_arg(copy, const char*);
        va_end(copy);
        t_answer.lastHeader.assign(line ? line : "", line ? strnlen(line, kLongestHeader) : 0);
        t_answer.statusRead = false;
    } else if (std::strcmp(format, kCodeFormat) == 0) {
        // Logged right after the line it was read from, which FFmpeg reads as any number.
        t_answer.status = HttpStatusLine::Parse(t_answer.lastHeader);
        t_answer.statusRead = true;
        if (!t_answer.status.valid) {
            HttpErrorLine::Met(t_answer.status);
            Say(object, AV_LOG_WARNING, "HTTP answer not valid: %s\n",
                t_answer.status.text.c_str());
        }
    } else if (std::strcmp(format, kHttpErrorFormat) == 0) {
        va_list copy;
        va_copy(copy, args);
        const int code = va_arg(copy, int);
        const char* reason = va_arg(copy, const char*);
        va_end(copy);
        const HttpStatusLine status = t_answer.statusRead
                                          ? t_answer.status
                                          : HttpStatusLine::FromParts(code, reason ? reason : "");
        // An answer that is no valid HTTP was said when its code was read.
        if (status.valid) {
            HttpErrorLine::Met(status);
            Say(object, level, "HTTP error %s\n", status.text.c_str());
        }
        return;
    }
    PassOn(object, level, format, args);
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
    loaded.functions.av_log_set_callback(&PickUpHttpAnswers);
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
    t_answer = {};
}

HttpErrorLine::~HttpErrorLine() {
    t_errorLine = m_outer;
}

void HttpErrorLine::Met(const HttpStatusLine& status) {
    HttpErrorLine* line = t_errorLine;
    if (!line)
        return;
    if (status.valid)
        line->m_text = status.text;
    else if (!line->m_notHttp) {
        line->m_notHttp = true;
        line->m_notHttpLine = status.text;
    }
}

} // namespace wifi
