#pragma once

#include <QDate>
#include <QLabel>

namespace qrx {

/// The line above a view that keeps the data's age in sight (`ForecastAge`): which forecast
/// file the view shows, its newest forecast date and its age in days, as forecastAgeText
/// says them (from two days on in the age notice's words). Hidden while the file has no
/// dated row. The signal board and the track record show one each.
class ForecastAgeLabel : public QLabel {
    Q_OBJECT
public:
    explicit ForecastAgeLabel(QWidget* parent = nullptr);

    /// Reads the newest forecast date of appState()'s file and says its age: for a view
    /// that fills itself from the file in use.
    void readForecast();
    /// Says the age again from appState()'s forecastAgeDays, the file's date kept: for a
    /// new day.
    void showAge();
    /// The newest forecast date of the file read last; invalid when it has none.
    QDate newestDate() const { return m_newestDate; }

private:
    QDate m_newestDate;
};

} // namespace qrx
