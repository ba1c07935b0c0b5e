#pragma once

#include <QKeyEvent>

namespace qrx {

/// True for the keys that open a context menu: the Menu key and Shift+F10.
inline bool isMenuKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Menu ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

} // namespace qrx
