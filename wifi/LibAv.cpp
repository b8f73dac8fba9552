#include "wifi/LibAv.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
}

#include <dlfcn.h>
#include <string>

namespace wifi {

namespace {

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
    return loaded;
}

} // namespace

const LibAv* LoadLibAv(std::string* error) {
    static const Loaded loaded = Load(); // once, whichever thread comes first
    if (error)
        *error = loaded.error;
    return loaded.error.empty() ? &loaded.functions : nullptr;
}

} // namespace wifi
