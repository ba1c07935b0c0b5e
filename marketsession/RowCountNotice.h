#pragma once

namespace qrx {

class DataSource;
struct MarketWindowState;

/// Counts the statistics rows in Data1's reposition notice: when a count is pending, the
/// result set's record count is taken once and the flag cleared. Every later move finds
/// the flag false and changes nothing.
void recordRowCountOnReposition(const DataSource& data1, MarketWindowState& state);

} // namespace qrx
