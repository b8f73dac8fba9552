// The tip a tooltip control shows on the screen (its own tooltip window), for tests that rest
// the mouse on a tool.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace ms::test {

// The shown tip, null while none shows.
inline QLabel* ShownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ms_tooltip") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

} // namespace ms::test
