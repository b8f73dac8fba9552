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
    // Read as an MP4 only, never as whatever FFmpeg's probe takes it for: a concat script that
    // names itself would be opened again and again until the process has no file descriptor
    // left, and the player's library would be handed a file it is not made for.
    const AVInputFormat* mp4 = av->av_find_input_format("mp4");
    if (!mp4)
        return frame;
    // Without the fragments' indexes: the demuxer would otherwise read every fragment's index
    // before the first frame, and a recording holds one fragment per frame (an hour's: 36,000).
    AVDictionary* options = nullptr;
    av->av_dict_set(&options, "fflags", "+ignidx", 0);
    Input in{av};
    const int opened = av->avformat_open_input(&in.context, path.c_str(), mp4, &options);
    av->av_dict_free(&options);
    if (opened < 0) {
        in.context = nullptr; // freed by the failed open
        // Not an MP4 the demuxer can read: neither this program nor the library is given it.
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
