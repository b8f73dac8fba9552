#include "shell/StillPicture.h"

#include "platform/win/gdi/Gdi.h"

namespace {

// Whether `bitmap` is a colour picture of width x height.
bool HasSize(HBITMAP bitmap, int width, int height) {
    BITMAP bm{};
    return bitmap && GetObject(bitmap, sizeof bm, &bm) && bm.bmWidth == width &&
           bm.bmHeight == height && bm.bmBitsPixel > 1;
}

// A black 32-bit top-down picture of width x height whose rows the encoders read as they are.
HBITMAP NewCanvas(HDC dc, int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

} // namespace

HBITMAP ComposeStill(const StillScene& scene, HBITMAP into) {
    const StillFrame& frame = scene.frame;
    if (!frame.rows || scene.width <= 0 || scene.height <= 0)
        return nullptr;
    // A memory DC of its own rather than one compatible with a window's: no window is asked
    // for a DC off the UI thread, and a compatible bitmap is a colour bitmap either way.
    HDC memDc = CreateCompatibleDC(nullptr);
    const bool reused = memDc && HasSize(into, scene.width, scene.height);
    HBITMAP bitmap = reused ? into : memDc ? NewCanvas(memDc, scene.width, scene.height) : nullptr;
    if (bitmap) {
        HGDIOBJ oldBitmap = SelectObject(memDc, bitmap);
        // A new bitmap is black; a used one still holds the last still where this frame does
        // not cover it.
        if (reused && (frame.Width() < scene.width || frame.Height() < scene.height))
            PatBlt(memDc, 0, 0, scene.width, scene.height, BLACKNESS);
        SetStretchBltMode(memDc, COLORONCOLOR);
        StretchDIBits(memDc, 0, 0, frame.Width(), frame.Height(), 0, 0, frame.Width(),
                      frame.Height(), frame.rows.get(), frame.Info(), DIB_RGB_COLORS, SRCCOPY);
        for (const CMeasureRecord& shape : scene.shapes)
            DrawLiveRecord(memDc, shape, scene.context);
        DrawGuideShapes(memDc, scene.guides, scene.context);
        SnapshotOverlays overlays = scene.overlays;
        overlays.unit = scene.unit.c_str();
        DrawSnapshotOverlays(memDc, overlays);
        SelectObject(memDc, oldBitmap);
    }
    if (memDc)
        DeleteDC(memDc);
    return bitmap;
}
