#pragma once

#include <QString>
#include <QtGlobal>

namespace qrx {

/// The statistics query of an instrument: every column the grid shows, oldest row first.
QString statisticsQuery(qint16 id);
/// The advice query of an instrument: its lines in ascending sortnr.
QString adviceQuery(qint16 id);

} // namespace qrx
