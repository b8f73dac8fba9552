// FFmpeg's libraries as the live stream and its recordings use them, loaded the first time a
// stream or a recording needs them instead of with the program: libavformat brings some ninety
// other libraries along (every codec FFmpeg was built with), whose loading and relocation would
// otherwise come before the main window is shown, and whose pages would count in the memory of
// a Wavenor that never goes live. The functions are FFmpeg's own, as its headers declare them,
// looked up once.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <string>

namespace wifi {

// The functions used, each with the library that has it.
#define WIFI_LIBAV_FUNCTIONS(X)                                                                    \
    X(avformat, avformat_alloc_output_context2)                                                    \
    X(avformat, avformat_free_context)                                                             \
    X(avformat, avformat_new_stream)                                                               \
    X(avformat, avformat_write_header)                                                             \
    X(avformat, av_write_frame)                                                                    \
    X(avformat, av_write_trailer)                                                                  \
    X(avformat, avio_closep)                                                                       \
    X(avformat, avio_flush)                                                                        \
    X(avformat, avio_open2)                                                                        \
    X(avformat, avio_read_partial)                                                                 \
    X(avformat, avio_seek)                                                                         \
    X(avcodec, av_new_packet)                                                                      \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, av_packet_unref)                                                                    \
    X(avutil, av_dict_free)                                                                        \
    X(avutil, av_dict_set)                                                                         \
    X(avutil, av_rescale_q)                                                                        \
    X(avutil, av_strerror)

struct LibAv {
#define WIFI_LIBAV_POINTER(library, name) decltype(&::name) name = nullptr;
    WIFI_LIBAV_FUNCTIONS(WIFI_LIBAV_POINTER)
#undef WIFI_LIBAV_POINTER
};

// The functions, loaded by the first call (from any thread; later calls return at once); null
// when a library or a function is missing, and then `error` (when given) says which.
const LibAv* LoadLibAv(std::string* error = nullptr);

} // namespace wifi
