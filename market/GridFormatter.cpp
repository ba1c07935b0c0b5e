/*
 * Supplies formatGridValue as the default formatter for grid values.
 */
#include "market/GridFormatter.h"

#include "signals/TextFormats.h"

namespace qrx {

GridValueFormatter defaultGridFormatter() {
    return &formatGridValue;
}

} // namespace qrx
