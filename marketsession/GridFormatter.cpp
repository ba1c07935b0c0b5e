/*
 * Supplies formatGridValue as the grids' default formatter.
 */
#include "marketsession/GridFormatter.h"

#include "core/TextFormats.h"

namespace qrx {

GridValueFormatter defaultGridFormatter() {
    // The cast selects the overload that takes the format by name.
    return static_cast<QString (*)(const Value&, const QString&, const QLocale&)>(&formatGridValue);
}

} // namespace qrx
