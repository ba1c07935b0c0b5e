#include "market/ForecastAgeLabel.h"

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "marketsession/ForecastAgeText.h"

#include <QLocale>

namespace qrx {

ForecastAgeLabel::ForecastAgeLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("ForecastAge"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void ForecastAgeLabel::readForecast() {
    m_newestDate = QDate();
    try {
        if (appState().session)
            m_newestDate = newestForecastDate(*appState().session->database()).value_or(QDate());
    } catch (const std::exception&) {
        // The view says what can't be read; the age line is left out.
    }
    showAge();
}

void ForecastAgeLabel::showAge() {
    const QString text = m_newestDate.isValid()
                             ? forecastAgeText(appState().forecastFile, m_newestDate,
                                               appState().forecastAgeDays, QLocale())
                             : QString();
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

} // namespace qrx
