#pragma once

// The data's age as the views keep it in sight: which forecast file they show, its newest
// forecast date and its age in days, counted as the start-up's age check counts it
// (forecastAgeDays). From the age that brings the age notice on, the count is said in
// that notice's own words.

#include <QDate>
#include <QLocale>
#include <QString>

namespace qrx {

/// The age notice's line: "The File You Have Is " followed by the age in plain decimal
/// digits and " Days Old."
QString forecastAgeLine(qint16 ageDays);

/// "Forecast file "F" of 14/12/2026, 1 day old." (the date in the short date form), or,
/// for a file two or more days old, "Forecast file "F" of 12/12/2026. The File You Have Is
/// 2 Days Old."
QString forecastAgeText(const QString& file, const QDate& newestDate, qint16 ageDays,
                        const QLocale& locale);

} // namespace qrx
