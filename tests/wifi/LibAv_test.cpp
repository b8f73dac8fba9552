// FFmpeg's libraries come with the first stream or recording, not with the program: this test
// program links the stream engine and nothing of FFmpeg, as Wavenor does.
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

TEST(LibAvTest, FfmpegIsLoadedByItsFirstUserNotWithTheProgram) {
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
