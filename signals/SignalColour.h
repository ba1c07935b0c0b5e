#pragma once

// Kept apart from SignalPanel.h because QColor belongs to QtGui, which the core
// library does not link.

#include "signals/SignalPanel.h"

#include <QColor>

namespace qrx {

/// A Windows colour value (0x00BBGGRR) as a QColor.
inline QColor colourFromWindowsValue(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

/// The signal caption's colour: blue for BUY, red for SELL.
inline QColor signalCaptionColour(SignalDirection direction) {
    return colourFromWindowsValue(signalCaptionColourValue(direction));
}

} // namespace qrx
