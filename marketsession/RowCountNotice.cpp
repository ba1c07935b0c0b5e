/*
 * Stores the record count once per pending request; without a result set the request lapses and
 * the old count stays.
 */
#include "marketsession/RowCountNotice.h"

#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"

namespace qrx {

void recordRowCountOnReposition(const DataSource& data1, MarketWindowState& state) {
    if (!state.rowCountPending)
        return;
    state.rowCountPending = false;
    if (const Recordset* rows = data1.recordset())
        state.statRowCount = rows->recordCount();
}

} // namespace qrx
