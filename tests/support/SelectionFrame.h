// Where the selection frame of a list of pictures is drawn: a drawing with an item selected
// against one with nothing selected.
#pragma once

#include "platform/win/WinTypes.h"

#include <QImage>
#include <QRect>

namespace ms::test {

// The pixels that differ between the two drawings, inside the frame around `slot` (its pen is
// two pixels wide around the rectangle two pixels outside the slot) and anywhere else.
struct FrameChange {
    int inside = 0;
    int outside = 0;
};

inline FrameChange ChangeAroundSlot(const QImage& framed, const QImage& plain, const RECT& slot) {
    const QRect frame(QPoint(slot.left - 3, slot.top - 3), QPoint(slot.right + 3, slot.bottom + 3));
    FrameChange change;
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            if (framed.pixel(x, y) != plain.pixel(x, y))
                ++(frame.contains(x, y) ? change.inside : change.outside);
    return change;
}

} // namespace ms::test
