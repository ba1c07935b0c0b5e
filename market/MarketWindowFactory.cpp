/*
 * The returned maker creates a window per call, which its caller then owns.
 */
#include "market/MarketWindowFactory.h"

#include "market/MarketWindow.h"

namespace qrx {

MarketWindowFactory marketWindowFactory() {
    return [](MarketKind kind) -> QWidget* { return new MarketWindow(kind); };
}

} // namespace qrx
