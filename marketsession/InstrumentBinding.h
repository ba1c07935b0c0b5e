#pragma once

#include <QString>
#include <QtGlobal>

namespace qrx {

class DataSource;
struct MarketWindowState;

/// The name under which the market windows' data sources address the forecast file.
inline constexpr const char* kForecastSourceName = "qrx.ntw";

/// The forecast file as the data sources name it, in the application folder (which ends
/// in a separator). On a file system whose names are case-sensitive, a file whose name
/// differs from "qrx.ntw" in case only (the downloaded "QRX.ntw") is the one meant.
QString forecastSourcePath(const QString& appFolder);

/// The statistics query of an instrument: every column the grid shows, oldest row first.
QString statisticsQuery(qint16 id);
/// The advice query of an instrument: its lines in ascending sortnr.
QString adviceQuery(qint16 id);

/// BindInstrumentData: marks the window bound, points Data1 at the statistics query and
/// Data2 at the advice query of the instrument, both in the forecast file at
/// `forecastPath`, and refreshes Data1, then Data2. Throws DbError when a query fails;
/// the window counts as bound from the first step on, so its unload still releases.
void bindInstrumentData(DataSource& data1, DataSource& data2, MarketWindowState& state,
                        const QString& forecastPath, qint16 id);

/// The unload's release: when bound, closes Data1's result set, then Data2's, and
/// returns true (the caller then clears the view); otherwise does nothing.
bool releaseInstrumentData(DataSource& data1, DataSource& data2, const MarketWindowState& state);

} // namespace qrx
