#include "marketsession/GridFormatter.h"

#include "core/TextFormats.h"

namespace qrx {

GridValueFormatter defaultGridFormatter() {
    return &formatGridValue;
}

} // namespace qrx
