#include "marketsession/InstrumentBinding.h"

#include "core/StatisticsColumns.h"

namespace qrx {

// The ids are whole numbers from the catalogue, so both texts stay plain SQL built from
// digits; the two texts differ in the blank after "=" as the file's queries always have.
QString statisticsQuery(qint16 id) {
    static const QString head = QStringLiteral("Select ") + statisticsSelectList() +
                                QStringLiteral(" from STAT where id = ");
    return head + QString::number(id) + QStringLiteral(" order by date");
}

QString adviceQuery(qint16 id) {
    return QStringLiteral("Select Advice from advice where id =") + QString::number(id) +
           QStringLiteral(" order by sortnr");
}

} // namespace qrx
