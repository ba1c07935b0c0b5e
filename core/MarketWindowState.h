#pragma once

#include <QString>
#include <QtGlobal>

namespace qrx {

/// The state one market window keeps from its load until it unloads.
struct MarketWindowState {
    bool dataBound = false;       ///< Data1 and Data2 bound to an instrument since load
    bool rowCountPending = false; ///< the next reposition of Data1 records the row count
    qint32 statRowCount = 0;      ///< statistics rows, counted after a move to the last row
    QString selectedStatistic;    ///< data field of the statistics column chosen last
};

} // namespace qrx
