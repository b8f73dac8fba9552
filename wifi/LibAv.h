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
#include <functional>
#include <string>

namespace wifi {

struct HttpStatusLine;

// The functions used, each with the library that has it.
#define WIFI_LIBAV_FUNCTIONS(X)                                                                    \
    X(avformat, avformat_alloc_output_context2)                                                    \
    X(avformat, avformat_close_input)                                                              \
    X(avformat, avformat_free_context)                                                             \
    X(avformat, avformat_new_stream)                                                               \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avformat_write_header)                                                             \
    X(avformat, av_find_input_format)                                                              \
    X(avformat, av_read_frame)                                                                     \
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

// The status lines of the HTTP answers that FFmpeg's HTTP client meets on this thread while the
// object lives (an avio_open2 made meanwhile). FFmpeg's error codes name most statuses by their
// class only ("5xx"), and FFmpeg reads the code as any number that fits an int, so that
// "4294967796" counts for it as 500 and "5000" as a success; the line the server sent reaches
// its log only, where it is picked up and judged (HttpStatusLine). Objects on one thread nest:
// the innermost one takes the lines.
//
// FFmpeg's own log line of an error answer carries the server's words whole (kilobytes, with
// control bytes, at every attempt): it is logged instead as HttpStatusLine shows it, and an
// answer that is no valid HTTP is logged as such in its place. FFmpeg's log goes on as before
// otherwise.
class HttpErrorLine {
public:
    HttpErrorLine();
    ~HttpErrorLine();
    HttpErrorLine(const HttpErrorLine&) = delete;
    HttpErrorLine& operator=(const HttpErrorLine&) = delete;

    // The status code and its reason of an error answer, as HttpStatusLine shows them ("500
    // Internal Server Error"); empty when no error answer with a valid code came (or before
    // LoadLibAv).
    const std::string& Text() const { return m_text; }
    // The first answer whose status line is no valid HTTP (its code not three digits from 100
    // to 599), as HttpStatusLine shows the line; whether there was one.
    bool NotHttp() const { return m_notHttp; }
    const std::string& NotHttpLine() const { return m_notHttpLine; }

    // Tests: each line of FFmpeg's log as its default log would print it (without the prefix
    // naming the object), in place of that log. Set and cleared while no FFmpeg call runs.
    static inline std::function<void(int level, const std::string& line)> logForTests;

    // FFmpeg's log of an error answer or of an answer that is no valid HTTP, for the object of
    // this thread.
    static void Met(const HttpStatusLine& status);

private:
    std::string m_text;
    bool m_notHttp = false;
    std::string m_notHttpLine;
    HttpErrorLine* m_outer;
};

} // namespace wifi
