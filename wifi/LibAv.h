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

#include <cstddef>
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
    X(avutil, av_log_default_callback)                                                             \
    X(avutil, av_log_set_callback)                                                                 \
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

// The status line of an HTTP error answer ("500 Internal Server Error") that FFmpeg's HTTP
// client meets on this thread while the object lives (an avio_open2 made meanwhile). FFmpeg's
// error codes name most statuses by their class only ("5xx"); the line the server sent reaches
// its log only, where it is picked up (FFmpeg's own log goes on as before). Objects on one
// thread nest: the innermost one takes the line.
class HttpErrorLine {
public:
    HttpErrorLine();
    ~HttpErrorLine();
    HttpErrorLine(const HttpErrorLine&) = delete;
    HttpErrorLine& operator=(const HttpErrorLine&) = delete;

    // The status code and its reason as the server sent them, printable ASCII only and at most
    // kLongest characters; empty when no error answer came (or before LoadLibAv).
    const std::string& Text() const { return m_text; }
    static constexpr size_t kLongest = 64;

    // FFmpeg's log line of an error answer, for the object of this thread.
    static void Take(int code, const char* reason);

private:
    std::string m_text;
    HttpErrorLine* m_outer;
};

} // namespace wifi
