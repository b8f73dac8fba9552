#include "wifi/StreamPlayer.h"

#include "wifi/FittedFrame.h"
#include "wifi/StreamMedia.h"

#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/WinUser.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vlc/vlc.h>

namespace {
std::atomic<StreamPlayer::FrameWatch> g_frameWatch{nullptr};
} // namespace

void StreamPlayer::WatchFramesForTests(FrameWatch watch) {
    g_frameWatch.store(watch);
}

std::unique_ptr<StreamPlayer> StreamPlayer::Create(StreamMedia& media) {
    libvlc_media_add_option(media.Handle(), ":file-caching=0");
    // Recordings are MP4s: the library reads nothing else, whatever its probe would make of a
    // file (a concat script that names itself is opened within itself until the library
    // crashes).
    libvlc_media_add_option(media.Handle(), ":demux=mp4");
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media.Handle());
    if (!player)
        return nullptr;
    return std::unique_ptr<StreamPlayer>(new StreamPlayer(player));
}

StreamPlayer::StreamPlayer(libvlc_media_player_t* player) : m_player(player) {
    libvlc_video_set_callbacks(m_player, &StreamPlayer::Lock, &StreamPlayer::Unlock,
                               &StreamPlayer::Display, this);
    libvlc_video_set_format_callbacks(m_player, &StreamPlayer::Setup, &StreamPlayer::Cleanup);
}

StreamPlayer::~StreamPlayer() {
    // Stopping ends the input; the video output (and with it the callbacks) ends at the
    // release at the latest.
    libvlc_media_player_stop(m_player);
    libvlc_media_player_release(m_player);
}

void StreamPlayer::ShowFirstFrame(std::vector<BYTE> bgrx, int width, int height) {
    if (width <= 0 || height <= 0 || bgrx.size() != static_cast<size_t>(width) * 4 * height)
        return;
    {
        std::lock_guard lock(m_lock);
        m_shown = std::move(bgrx);
        m_shownWidth = width;
        m_shownHeight = height;
        m_shownIsOwn = true;
    }
    if (HWND window = m_window.load())
        ::InvalidateRect(window, nullptr, FALSE);
}

int StreamPlayer::Play() {
    return libvlc_media_player_play(m_player);
}

void StreamPlayer::Stop() {
    libvlc_media_player_stop(m_player);
}

bool StreamPlayer::IsPlaying() const {
    return libvlc_media_player_is_playing(m_player) == 1;
}

void StreamPlayer::SetPause(bool pause) {
    libvlc_media_player_set_pause(m_player, pause ? 1 : 0);
}

void StreamPlayer::SetTime(long long ms) {
    // Asked for the end itself, or past it, the library finds no frame there, keeps playing
    // where it was and only says the asked time for a moment: the end is the last millisecond.
    if (const long long length = Length(); length > 0)
        ms = std::min(ms, length - 1);
    libvlc_media_player_set_time(m_player, static_cast<libvlc_time_t>(std::max(ms, 0LL)));
}

long long StreamPlayer::Length() const {
    return libvlc_media_player_get_length(m_player);
}

long long StreamPlayer::Time() const {
    return libvlc_media_player_get_time(m_player);
}

bool StreamPlayer::Ended() const {
    return libvlc_media_player_get_state(m_player) == libvlc_Ended;
}

bool StreamPlayer::Failed() const {
    return libvlc_media_player_get_state(m_player) == libvlc_Error;
}

void StreamPlayer::PreviousChapter() {
    libvlc_media_player_previous_chapter(m_player);
}

void StreamPlayer::NextChapter() {
    libvlc_media_player_next_chapter(m_player);
}

void StreamPlayer::VideoSize(int& width, int& height) {
    unsigned w = 0, h = 0;
    if (libvlc_video_get_size(m_player, 0, &w, &h) == 0 && w > 0 && h > 0 && w <= 16384 &&
        h <= 16384) {
        m_visibleWidth = static_cast<int>(w);
        m_visibleHeight = static_cast<int>(h);
    }
    if (m_visibleWidth > 0 && m_visibleHeight > 0) {
        width = m_visibleWidth;
        height = m_visibleHeight;
    } else {
        width = m_width.load();
        height = m_height.load();
    }
}

void StreamPlayer::PictureSize(int frameWidth, int frameHeight, int& width, int& height) const {
    width = frameWidth;
    height = frameHeight;
    if (m_visibleWidth > 0 && m_visibleHeight > 0) {
        width = std::min(width, m_visibleWidth);
        height = std::min(height, m_visibleHeight);
    }
}

// ---- The library's threads ----

unsigned StreamPlayer::Setup(void** opaque, char* chroma, unsigned* width, unsigned* height,
                             unsigned* pitches, unsigned* lines) {
    auto* self = static_cast<StreamPlayer*>(*opaque);
    // A size the program could not hold refuses the video rather than overrunning a buffer.
    if (*width == 0 || *height == 0 || *width > 16384 || *height > 16384)
        return 0;
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = *width * 4;
    lines[0] = *height;
    self->m_decodingWidth = static_cast<int>(*width);
    self->m_decodingHeight = static_cast<int>(*height);
    self->m_decoding.assign(static_cast<size_t>(pitches[0]) * lines[0], 0);
    self->m_width.store(static_cast<int>(*width));
    self->m_height.store(static_cast<int>(*height));
    return 1;
}

void StreamPlayer::Cleanup(void*) {}

void* StreamPlayer::Lock(void* opaque, void** planes) {
    auto* self = static_cast<StreamPlayer*>(opaque);
    planes[0] = self->m_decoding.data();
    return nullptr;
}

void StreamPlayer::Unlock(void*, void*, void* const*) {}

void StreamPlayer::Display(void* opaque, void*) {
    auto* self = static_cast<StreamPlayer*>(opaque);
    // The library shows the last picture again when no new one came within its refresh time
    // (at 10 frames a second, every frame twice): a frame equal to the one shown is no new
    // frame. Only this thread writes the shown frame while the library plays (the program's own
    // first frame is set before), so it is read here without the lock; the comparison of two
    // different frames ends at their first difference.
    if (!self->m_shownIsOwn && self->m_decoding.size() == self->m_shown.size() &&
        self->m_decodingWidth == self->m_shownWidth &&
        std::memcmp(self->m_decoding.data(), self->m_shown.data(), self->m_shown.size()) == 0)
        return;
    {
        std::lock_guard lock(self->m_lock);
        self->m_shown.swap(self->m_decoding);
        std::swap(self->m_shownWidth, self->m_decodingWidth);
        std::swap(self->m_shownHeight, self->m_decodingHeight);
        self->m_shownIsOwn = false;
        // The buffer given back to the library must hold a frame of the current size.
        if (self->m_decodingWidth != self->m_shownWidth ||
            self->m_decodingHeight != self->m_shownHeight) {
            self->m_decodingWidth = self->m_shownWidth;
            self->m_decodingHeight = self->m_shownHeight;
            self->m_decoding.assign(self->m_shown.size(), 0);
        }
    }
    if (const FrameWatch watch = g_frameWatch.load())
        watch(self->m_shown.data(), self->m_shownWidth, self->m_shownHeight);
    self->m_frames.fetch_add(1);
    if (HWND window = self->m_window.load())
        ::InvalidateRect(window, nullptr, FALSE);
}

// ---- The UI thread ----

bool StreamPlayer::CopyLastFrame(std::vector<BYTE>& pixels, int& width, int& height) const {
    std::lock_guard lock(m_lock);
    if (m_shown.empty() || m_shownWidth <= 0 || m_shownHeight <= 0)
        return false;
    PictureSize(m_shownWidth, m_shownHeight, width, height);
    // Rows of the picture's width, the padding left out.
    pixels.resize(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width * 4,
                    m_shown.data() + static_cast<size_t>(y) * m_shownWidth * 4,
                    static_cast<size_t>(width) * 4);
    return true;
}

bool StreamPlayer::PaintFrame(HDC dc, const RECT& client) const {
    std::lock_guard lock(m_lock);
    if (m_shown.empty() || m_shownWidth <= 0 || m_shownHeight <= 0)
        return false;
    int fw = 0, fh = 0;
    PictureSize(m_shownWidth, m_shownHeight, fw, fh);
    return wifi::PaintFittedFrame(dc, client, m_shown.data(), m_shownWidth, m_shownHeight, fw, fh);
}
