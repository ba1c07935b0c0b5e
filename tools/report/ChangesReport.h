#pragma once

// qrx-report --changes OLD NEW: how the signals changed from one forecast file to the
// next (qrx::compareBoards, as the program tells it when a new file replaces its own), for
// a trader's download script that alerts in its own way.

#include "marketsession/SignalChanges.h"

#include <QString>
#include <vector>

namespace qrxreport {

/// One line per instrument that changed, in id order: the id, the name as on its market
/// window's toolbar and the change as the board's Change column says it, in columns
/// ("13  Coca Cola         BUY → SELL"); nothing when none changed.
QString changesText(const std::vector<qrx::SignalChange>& changes);

/// {"changes": [...]}, one object per instrument that changed, one per line: id, name,
/// before and after (BUY, SELL or null), flipped, new_period, stop_reached
/// ("stop_profit", "stop_loss" or null) and text (the Change column's).
QString changesJson(const std::vector<qrx::SignalChange>& changes);

} // namespace qrxreport
