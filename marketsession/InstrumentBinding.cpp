#include "marketsession/InstrumentBinding.h"

#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"

#include <QDir>
#include <QFileInfo>

namespace qrx {

QString forecastSourcePath(const QString& appFolder) {
    const QString name = QString::fromLatin1(kForecastSourceName);
    if (QFileInfo::exists(appFolder + name))
        return appFolder + name;
    // Name filters match without regard to case unless told otherwise.
    const QStringList matches = QDir(appFolder).entryList({name}, QDir::Files);
    return appFolder + (matches.isEmpty() ? name : matches.first());
}

// The ids are whole numbers from the catalogue, so both texts stay plain SQL built from
// digits; the two texts differ in the blank after "=" as the file's queries always have.
QString statisticsQuery(qint16 id) {
    return QStringLiteral("Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,"
                          "TotalLoss,TotalDeal,ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,"
                          "MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = ") +
           QString::number(id) + QStringLiteral(" order by date");
}

QString adviceQuery(qint16 id) {
    return QStringLiteral("Select Advice from advice where id =") + QString::number(id) +
           QStringLiteral(" order by sortnr");
}

void bindInstrumentData(DataSource& data1, DataSource& data2, MarketWindowState& state,
                        const QString& forecastPath, qint16 id) {
    state.dataBound = true;
    data1.setDatabaseName(forecastPath);
    data1.setRecordSource(statisticsQuery(id));
    data2.setDatabaseName(forecastPath);
    data2.setRecordSource(adviceQuery(id));
    data1.refresh();
    data2.refresh();
}

bool releaseInstrumentData(DataSource& data1, DataSource& data2, const MarketWindowState& state) {
    if (!state.dataBound)
        return false;
    data1.closeRecordset();
    data2.closeRecordset();
    return true;
}

} // namespace qrx
