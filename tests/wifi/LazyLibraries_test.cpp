// Libraries that Wavenor needs only for some of its work come with their first user, not with
// the program: FFmpeg's with the first stream or recording, libcurl with the first request to
// the camera. This test program links the stream engine and the camera's requests as Wavenor
// does, and neither library.
#include "wifi/CameraRequest.h"
#include "wifi/LibAv.h"
#include "wifi/LiveStream.h"

extern "C" {
#include <libavformat/version.h>
}

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

bool Loaded(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // the reference NOLOAD took
    return handle != nullptr;
}

constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

} // namespace

TEST(LazyLibrariesTest, FfmpegIsLoadedByItsFirstUserNotWithTheProgram) {
    EXPECT_FALSE(Loaded(kAvformat));
    {
        // A stream made and never started (the main window before Preview) loads nothing.
        wifi::LiveStream stream("http://127.0.0.1:9/");
        EXPECT_FALSE(Loaded(kAvformat));
    }
    std::string error;
    const wifi::LibAv* av = wifi::LoadLibAv(&error);
    ASSERT_NE(av, nullptr) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(Loaded(kAvformat));
    EXPECT_EQ(wifi::LoadLibAv(), av); // once
    // The functions are FFmpeg's: a packet made and freed through them.
    AVPacket* packet = av->av_packet_alloc();
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(av->av_new_packet(packet, 16), 0);
    EXPECT_EQ(packet->size, 16);
    av->av_packet_free(&packet);
    EXPECT_EQ(packet, nullptr);
}

TEST(LazyLibrariesTest, LibcurlIsLoadedByTheFirstRequestToTheCamera) {
    EXPECT_FALSE(Loaded("libcurl.so.4"));
    EndCameraRequests(); // at the program's end, without a request: loads nothing
    EXPECT_FALSE(Loaded("libcurl.so.4"));
    // Nothing listens on the discard port: the request is made and fails.
    EXPECT_FALSE(SendCameraGet("http://127.0.0.1:9/"));
    EXPECT_TRUE(Loaded("libcurl.so.4"));
    EndCameraRequests();
}
