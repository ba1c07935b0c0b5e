#pragma once

#include <QColor>

namespace qrx {

/// Colours of the 16-colour palette that several windows around the market windows are
/// drawn in, defined once for all of them.
inline const QColor kBlue(0, 0, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kLightGrey(192, 192, 192);

} // namespace qrx
