// One media of the library: a recording's file, for the video player. A player
// takes its own reference, so the media may go as soon as the player is made.
#pragma once

#include <memory>
#include <string>

struct libvlc_media_t;
class StreamInstance;

class StreamMedia {
public:
    // A local file, its path in UTF-8; null when the library refuses it.
    static std::unique_ptr<StreamMedia> FromPath(StreamInstance& instance, const std::string& path);
    ~StreamMedia();
    StreamMedia(const StreamMedia&) = delete;
    StreamMedia& operator=(const StreamMedia&) = delete;

    libvlc_media_t* Handle() const { return m_media; }

private:
    explicit StreamMedia(libvlc_media_t* media) : m_media(media) {}
    libvlc_media_t* m_media;
};
