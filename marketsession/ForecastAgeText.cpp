#include "marketsession/ForecastAgeText.h"

#include "core/TextFormats.h"
#include "forecast/ForecastChecks.h"

namespace qrx {

QString forecastAgeLine(qint16 ageDays) {
    return QStringLiteral("The File You Have Is ") + QString::number(ageDays) +
           QStringLiteral(" Days Old.");
}

QString forecastAgeText(const QString& file, const QDate& newestDate, qint16 ageDays,
                        const QLocale& locale) {
    const QString shown =
        QStringLiteral("Forecast file \"%1\" of %2").arg(file, shortDateText(newestDate, locale));
    if (judgeForecastAge(ageDays) == ForecastAge::Outdated)
        return shown + QStringLiteral(". ") + forecastAgeLine(ageDays);
    return shown + (ageDays == 1 ? QStringLiteral(", 1 day old.")
                                 : QStringLiteral(", %1 days old.").arg(ageDays));
}

} // namespace qrx
