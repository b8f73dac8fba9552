#include "wifi/FirstFrame.h"

#include "wifi/LibAv.h"
#include "wifi/StreamJpeg.h"

extern "C" {
#include <libavutil/error.h>
}

namespace wifi {

namespace {

// Packets of other streams read past while looking for a video frame: a recording of Wavenor's
// has no other stream; a file with more gives up here rather than holding up the caller.
constexpr int kMostPackets = 64;

// Closes what it holds, however the reading ends.
struct Input {
    const LibAv* av;
    AVFormatContext* context = nullptr;
    AVPacket* packet = nullptr;
    ~Input() {
        if (packet)
            av->av_packet_free(&packet);
        if (context)
            av->avformat_close_input(&context);
    }
};

enum class Read { Video, End, GaveUp };

// Reads up to the next packet of a video stream (`stream`, or any when it is -1), which is
// left in in.packet.
Read NextVideoPacket(Input& in, int stream) {
    for (int i = 0; i < kMostPackets; ++i) {
        in.av->av_packet_unref(in.packet);
        const int code = in.av->av_read_frame(in.context, in.packet);
        if (code == AVERROR_EOF)
            return Read::End;
        if (code < 0)
            return Read::GaveUp;
        const int index = in.packet->stream_index;
        if (index < 0 || static_cast<unsigned>(index) >= in.context->nb_streams)
            continue;
        if (stream >= 0 ? index == stream
                        : in.context->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return Read::Video;
    }
    return Read::GaveUp;
}

} // namespace

FirstFrame ReadFirstFrame(const std::string& path) {
    FirstFrame frame;
    const LibAv* av = LoadLibAv();
    if (!av)
        return frame;
    Input in{av};
    const int opened = av->avformat_open_input(&in.context, path.c_str(), nullptr, nullptr);
    if (opened < 0) {
        in.context = nullptr; // freed by the failed open
        // Nothing FFmpeg knows; any other failure (a read error, no memory) decides nothing.
        if (opened == AVERROR_INVALIDDATA)
            frame.found = FirstFrame::Found::NoVideo;
        return frame;
    }
    in.packet = av->av_packet_alloc();
    if (!in.packet)
        return frame;
    const Read first = NextVideoPacket(in, -1);
    if (first == Read::End)
        frame.found = FirstFrame::Found::NoVideo;
    if (first != Read::Video)
        return frame;
    const int stream = in.packet->stream_index;
    if (in.context->streams[stream]->codecpar->codec_id != AV_CODEC_ID_MJPEG)
        return frame;
    JpegFrameDecoder decoder;
    int fullWidth = 0, fullHeight = 0;
    if (!decoder.DecodeScaled(in.packet->data, static_cast<size_t>(in.packet->size), 0, 0,
                              frame.bgrx, frame.width, frame.height, fullWidth, fullHeight)) {
        frame.bgrx.clear();
        return frame;
    }
    frame.found = FirstFrame::Found::Frame;
    frame.only = NextVideoPacket(in, stream) == Read::End;
    return frame;
}

} // namespace wifi
