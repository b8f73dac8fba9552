#include "wifi/StreamMedia.h"

#include "wifi/StreamInstance.h"

#include <vlc/vlc.h>

std::unique_ptr<StreamMedia> StreamMedia::FromPath(StreamInstance& instance,
                                                   const std::string& path) {
    libvlc_media_t* media = libvlc_media_new_path(instance.Handle(), path.c_str());
    if (!media)
        return nullptr;
    return std::unique_ptr<StreamMedia>(new StreamMedia(media));
}

StreamMedia::~StreamMedia() {
    libvlc_media_release(m_media);
}
