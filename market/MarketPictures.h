#pragma once

#include "core/InstrumentCatalogue.h"

#include <QPixmap>

namespace qrx {

/// Picture `number` (1 to 6) of a market window's image list: a tile naming the
/// instrument that the window's toolbar shows it for. Drawn in code.
QPixmap instrumentPicture(MarketKind window, int number);

} // namespace qrx
