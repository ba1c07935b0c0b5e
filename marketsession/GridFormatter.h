#pragma once

#include "marketsession/GridTableModel.h"

namespace qrx {

/// The formatter the grids use: the program's grid number formats in the given locale.
GridValueFormatter defaultGridFormatter();

} // namespace qrx
