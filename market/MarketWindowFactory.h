#pragma once

#include "market/MarketView.h"

namespace qrx {

/// The maker of the four market windows that the main window's navigation uses: a new,
/// parentless MarketWindow of the kind asked for.
MarketWindowFactory marketWindowFactory();

} // namespace qrx
