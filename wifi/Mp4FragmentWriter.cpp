#include "wifi/Mp4FragmentWriter.h"

#include "wifi/LibAv.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <climits>
#include <filesystem>

namespace wifi {

namespace {

// The track's clock: 90 kHz, as video tracks commonly have.
constexpr AVRational kTimeBase{1, 90000};
// The frame held back at a stop lasts up to the stop, but no longer than this.
constexpr long long kLongestLastFrameUs = 1000000;

} // namespace

Mp4FragmentWriter::~Mp4FragmentWriter() {
    if (m_context)
        Close();
}

bool Mp4FragmentWriter::Open(const std::string& path) {
    m_path = path;
    m_error.clear();
    std::string missing;
    m_av = LoadLibAv(&missing);
    if (!m_av) {
        m_error = "FFmpeg's libraries cannot be loaded: " + missing;
        return false;
    }
    int code = m_av->avformat_alloc_output_context2(&m_context, nullptr, "mp4", path.c_str());
    if (code < 0 || !m_context) {
        Fail(code < 0 ? code : AVERROR(ENOMEM));
        m_context = nullptr;
        return false;
    }
    code = m_av->avio_open2(&m_context->pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
    if (code < 0) {
        Fail(code);
        m_av->avformat_free_context(m_context);
        m_context = nullptr;
        return false;
    }
    m_held = m_av->av_packet_alloc();
    return m_held != nullptr;
}

bool Mp4FragmentWriter::WriteHeader(int width, int height) {
    m_stream = m_av->avformat_new_stream(m_context, nullptr);
    if (!m_stream) {
        Fail(AVERROR(ENOMEM));
        return false;
    }
    m_stream->time_base = kTimeBase;
    AVCodecParameters* par = m_stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_MJPEG;
    par->width = width;
    par->height = height;
    // An empty "moov" first, then one fragment per frame, each with its own index and its
    // offsets counted from its own "moof": the file plays from its start up to any fragment.
    AVDictionary* options = nullptr;
    m_av->av_dict_set(&options, "movflags", "frag_custom+empty_moov+default_base_moof", 0);
    const int code = m_av->avformat_write_header(m_context, &options);
    m_av->av_dict_free(&options);
    if (code < 0) {
        Fail(code);
        return false;
    }
    m_av->avio_flush(m_context->pb);
    if (m_context->pb->error < 0) {
        Fail(m_context->pb->error);
        return false;
    }
    m_whole = m_av->avio_seek(m_context->pb, 0, SEEK_CUR); // avio_tell, an inline of the header
    m_header = true;
    m_width = width;
    m_height = height;
    return true;
}

long long Mp4FragmentWriter::Ticks(Clock::time_point t) const {
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(t - m_first).count();
    return m_av->av_rescale_q(us, AVRational{1, 1000000}, m_stream->time_base);
}

bool Mp4FragmentWriter::WriteHeld(long long duration) {
    m_held->pts = m_held->dts = m_heldPts;
    m_held->duration = std::max(1LL, duration);
    const long long end = m_heldPts + m_held->duration;
    m_held->stream_index = m_stream->index;
    m_held->flags |= AV_PKT_FLAG_KEY;
    // av_write_frame leaves the packet to us; the muxer has copied what it keeps.
    int code = m_av->av_write_frame(m_context, m_held);
    m_av->av_packet_unref(m_held);
    m_heldPts = -1;
    // The frame's fragment goes out now, not with the next frame.
    if (code >= 0)
        code = m_av->av_write_frame(m_context, nullptr);
    if (code >= 0) {
        m_av->avio_flush(m_context->pb);
        code = m_context->pb->error;
    }
    if (code < 0) {
        Fail(code);
        return false;
    }
    m_whole = m_av->avio_seek(m_context->pb, 0, SEEK_CUR); // avio_tell, an inline of the header
    m_end = end;
    ++m_frames;
    return true;
}

long long Mp4FragmentWriter::UsualUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(m_pace.Usual()).count();
}

double Mp4FragmentWriter::Seconds() const {
    return static_cast<double>(m_end) * kTimeBase.num / kTimeBase.den;
}

bool Mp4FragmentWriter::Write(const BYTE* data, size_t size, int width, int height,
                              Clock::time_point arrival) {
    if (!m_context || Failed() || !data || size == 0 || size > INT_MAX || width <= 0 ||
        height <= 0 || !Takes(width, height))
        return false;
    if (!m_header) {
        if (!WriteHeader(width, height))
            return false;
        m_first = arrival;
    }
    long long pts = Ticks(arrival);
    m_pace.Arrived(arrival);
    if (m_heldPts >= 0) {
        // Frames that reached the program in a burst (held up on the way, or read late behind
        // the frame before) keep a tenth of the usual interval's spacing less than it: time
        // stamps strictly increase, a player that counts in frame intervals never finds two
        // frames in one, and the stamps come back to the arrivals once the burst is over.
        const long long spacing =
            m_av->av_rescale_q(UsualUs() * 9 / 10, AVRational{1, 1000000}, m_stream->time_base);
        pts = std::max(pts, m_heldPts + std::max(1LL, spacing));
        if (!WriteHeld(pts - m_heldPts))
            return false;
    }
    // A copy of the bytes, held until the next frame gives this one's duration.
    if (m_av->av_new_packet(m_held, static_cast<int>(size)) < 0) {
        Fail(AVERROR(ENOMEM));
        return false;
    }
    std::copy(data, data + size, m_held->data);
    m_heldPts = std::max(pts, 0LL);
    return true;
}

int Mp4FragmentWriter::Close(Clock::time_point stop) {
    if (!m_context)
        return m_frames;
    if (m_header && m_heldPts >= 0 && !Failed()) {
        long long lastUs =
            std::chrono::duration_cast<std::chrono::microseconds>(stop - m_first).count() -
            m_av->av_rescale_q(m_heldPts, m_stream->time_base, AVRational{1, 1000000});
        // A frame stamped at or after the stop came in a burst (the stop is the arrival of the
        // frame after it): it lasts as the frames before it.
        if (lastUs <= 0)
            lastUs = UsualUs() * 9 / 10;
        WriteHeld(m_av->av_rescale_q(std::clamp(lastUs, 1LL, kLongestLastFrameUs),
                                     AVRational{1, 1000000}, m_stream->time_base));
    }
    if (m_header && !Failed()) {
        const int code = m_av->av_write_trailer(m_context);
        if (code < 0)
            Fail(code);
    }
    m_av->av_packet_free(&m_held);
    const int closed = m_av->avio_closep(&m_context->pb);
    if (closed < 0 && !Failed())
        Fail(closed);
    m_av->avformat_free_context(m_context);
    m_context = nullptr;
    m_stream = nullptr;
    std::error_code ec;
    if (m_frames == 0)
        std::filesystem::remove(m_path, ec);
    else if (Failed())
        // A fragment the failed write left half on disk goes: the file ends with the last
        // whole one, so no player shows a broken frame (and a full disk gets its space back).
        std::filesystem::resize_file(m_path, static_cast<std::uintmax_t>(m_whole), ec);
    return m_frames;
}

void Mp4FragmentWriter::Fail(int code) {
    if (!m_error.empty())
        return;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    m_av->av_strerror(code, text, sizeof text);
    m_error = text;
}

} // namespace wifi
