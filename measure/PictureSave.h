// Saving a picture with its measurements burnt in, as the photo-measure canvases and Wavenor's
// still view do: the picture at its own size in an off-screen bitmap, the view's shapes drawn
// over it, the result written. The same drawing gives the digest that tells a photo-measure
// window whether what it would save now is what it saved last.
//
// Header-only on purpose: CDibImage is built once per program (Tessary's and Wavenor's image
// library differ in layout), so each view compiles this against the image class it links.
#pragma once

#include "measure/SavedPictureMark.h"

#include "imaging/DibImage.h"
#include "platform/mfc/AfxWin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Draws `image` at width x height into a bitmap compatible with `wnd`'s client area, lets
// `drawShapes(CDC&)` draw over it and gives the result; null when the bitmap could not be made
// or taken back.
template <typename DrawShapes>
std::unique_ptr<CDibImage> DrawPictureWithShapes(CWnd& wnd, CDibImage& image, int width, int height,
                                                 DrawShapes&& drawShapes) {
    CClientDC client(&wnd);
    CDC memory;
    memory.CreateCompatibleDC(&client);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&client, width, height))
        return nullptr;
    CBitmap* old = memory.SelectObject(&bitmap);
    image.StretchToDC(memory, 0, 0, width, height, SRCCOPY);
    drawShapes(memory);
    memory.SelectObject(old);
    auto drawn = std::make_unique<CDibImage>(DIBIMAGE_TYPE_UNKNOWN);
    if (!drawn->CreateFromBitmap(static_cast<HBITMAP>(bitmap.GetSafeHandle())))
        return nullptr;
    return drawn;
}

// A 64-bit FNV-1a digest of a drawn picture's pixels (its size and every row); nothing without
// pixels. Two drawings with the same digest are taken to be the same picture.
inline std::optional<uint64_t> PictureDigest(CDibImage& drawn) {
    if (!drawn.GetBits())
        return std::nullopt;
    uint64_t digest = 14695981039346656037ull;
    const auto add = [&digest](const BYTE* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            digest = (digest ^ bytes[i]) * 1099511628211ull;
    };
    const DWORD size[3] = {drawn.GetWidth(), drawn.GetHeight(), drawn.GetBpp()};
    add(reinterpret_cast<const BYTE*>(size), sizeof size);
    const size_t rowBytes = (static_cast<size_t>(drawn.GetWidth()) * drawn.GetBpp() + 7) / 8;
    for (DWORD row = 0; row < drawn.GetHeight(); ++row)
        add(drawn.GetBits(row), rowBytes);
    return digest;
}

// DrawPictureWithShapes written to `path` as `type`. 1 when the file was written; 0 when the
// bitmap could not be made, taken back or written. With `written`, a written file's
// PictureDigest, from the same drawing.
template <typename DrawShapes>
int SavePictureWithShapes(CWnd& wnd, CDibImage& image, int width, int height, const CString& path,
                          DWORD type, DrawShapes&& drawShapes,
                          std::optional<uint64_t>* written = nullptr) {
    const std::unique_ptr<CDibImage> drawn =
        DrawPictureWithShapes(wnd, image, width, height, std::forward<DrawShapes>(drawShapes));
    if (!drawn || !drawn->SaveToFile(path.GetString(), type))
        return 0;
    if (written)
        *written = PictureDigest(*drawn);
    return 1;
}

// The PictureDigest of DrawPictureWithShapes; nothing when it could not be drawn.
template <typename DrawShapes>
std::optional<uint64_t> PictureWithShapesDigest(CWnd& wnd, CDibImage& image, int width, int height,
                                                DrawShapes&& drawShapes) {
    const std::unique_ptr<CDibImage> drawn =
        DrawPictureWithShapes(wnd, image, width, height, std::forward<DrawShapes>(drawShapes));
    return drawn ? PictureDigest(*drawn) : std::nullopt;
}

// A photo-measure canvas's picture as its Save writes it: `image` (borrowed from the canvas; null
// without a picture) at width x height, in a bitmap compatible with `wnd`'s client area, with
// `drawShapes` drawing the canvas's shapes over it.
struct CanvasPicture {
    CWnd& wnd;
    CDibImage* image;
    int width;
    int height;
    std::function<void(CDC&)> drawShapes;
};

// A canvas's Save: `picture` written to `path` as `type`. 1 when the file was written; 0 without
// a picture, for type 0 (nothing written) or when the save failed. With `mark`, a written picture
// is marked saved there (from the drawing it wrote).
inline int SaveCanvasPicture(const CanvasPicture& picture, const CString& path, DWORD type,
                             SavedPictureMark* mark = nullptr) {
    if (!picture.image || type == 0 || picture.width <= 0 || picture.height <= 0)
        return 0;
    std::optional<uint64_t> written;
    const int saved =
        SavePictureWithShapes(picture.wnd, *picture.image, picture.width, picture.height, path,
                              type, picture.drawShapes, mark ? &written : nullptr);
    if (saved && mark)
        mark->Saved(written);
    return saved;
}

// Whether `picture` as Save would write it now is what the Save `mark` holds wrote (drawn only
// when there was such a Save).
inline bool CanvasPictureSaved(const CanvasPicture& picture, const SavedPictureMark& mark) {
    return mark.Holds([&picture]() -> std::optional<uint64_t> {
        if (!picture.image || picture.width <= 0 || picture.height <= 0)
            return std::nullopt;
        return PictureWithShapesDigest(picture.wnd, *picture.image, picture.width, picture.height,
                                       picture.drawShapes);
    });
}
