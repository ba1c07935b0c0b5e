/*
 * Stores a stop line only when its index fits the array.
 */
#include "signals/SignalPanelTextView.h"

namespace qrx {

void SignalPanelTextView::setStopLine(int index, const QString& text) {
    if (index >= 0 && index < int(stopLines.size()))
        stopLines[std::size_t(index)] = text;
}

} // namespace qrx
