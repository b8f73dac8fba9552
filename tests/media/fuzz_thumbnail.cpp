// libFuzzer target: any bytes as a picture in the thumbnail strip's folder, through the strip's
// thumbnail decoder (the file's bytes choose the decoder, whatever its name). A thumbnail that
// is drawn is less than twice its slot each way: what it costs follows the slot, not what a
// header claims. Built over each program's image library: Tessary's (BMP and JPEG) and
// Wavenor's, whose file list draws its PNG snapshots too (MS_THUMB_SUFFIX ".png").
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "media/ThumbnailStripCore.h"
#include "platform/win/core/WString.h"
#include "tests/support/FuzzScratch.h"

#ifndef MS_THUMB_SUFFIX
#define MS_THUMB_SUFFIX ".bmp"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = mstest::FuzzScratch("thumbnail", MS_THUMB_SUFFIX);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    constexpr int kSlotWidth = 90, kSlotHeight = 78;
    ThumbPicture picture;
    if (DecodeThumbnail(ms::FromUtf8(path), kSlotWidth, kSlotHeight, picture) ==
        ThumbStatus::Drawable) {
        if (picture.Width() <= 0 || picture.Width() >= 2 * kSlotWidth || picture.Height() <= 0 ||
            picture.Height() >= 2 * kSlotHeight)
            std::abort();
        if (picture.bits.size() < static_cast<size_t>(picture.Height()) * picture.Width() * 3)
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
