// What a disabled picture button shows: its picture in greys only, not the enabled colours.
#pragma once

#include "platform/win/gdi/GdiQt.h"
#include "platform/win/window/TestSeams.h"
#include "platform/win/window/WinUser.h"

#include <QImage>

namespace ms::test {

// The bitmap resource `id` of the program, as a button copies it.
inline QImage ResourcePicture(UINT id) {
    HBITMAP bmp = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
    const QImage img = ImageOfBitmap(bmp).convertToFormat(QImage::Format_RGB32);
    DeleteObject(bmp);
    return img;
}

// True when `button` shows the picture `enabled` greyed: the same size, other pixels, every
// one of them a grey.
inline bool ShowsGreyed(HWND button, const QImage& enabled) {
    UpdateWindow(button);
    const QImage shown = SurfacePicture(button).convertToFormat(QImage::Format_RGB32);
    if (shown.size() != enabled.size() || shown == enabled)
        return false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                return false;
        }
    return true;
}

} // namespace ms::test
