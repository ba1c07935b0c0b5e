#pragma once

#include "market/ForecastFollower.h"
#include "marketsession/InstrumentRecord.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace qrx {

class ForecastAgeLabel;
class GridView;
class RecordChart;
class RecordFiguresModel;
class RecordMonthsModel;
class RecordPeriodsModel;

/// The track record of one instrument ("Track Record - " and its name): its signal
/// periods (sortable by a header click), the net profit against holding the instrument
/// with the drawdown beneath it on the same dates, its months and years, and the figures
/// that sum the periods up, all from marketsession/InstrumentRecord (computed once per
/// forecast file, ForecastFigures). Above them `ForecastAge` says which file it shows, its
/// newest date and its age (ForecastAgeLabel), and whatever the rows lack is said in words.
/// A day without a NetProfit is no point of the net profit and drawdown curves.
///
/// Choosing a period (Enter, a click) shows its dates on both charts, which zoom and pan
/// in step. Tab goes through the periods, the two charts, the months and the figures.
///
/// A child window of the main window like the signal board: it maximises its sub-window
/// when first shown and fills itself from the forecast session of appState() as it is
/// made.
class TrackRecordWindow : public QWidget, public ForecastFollower {
    Q_OBJECT
public:
    explicit TrackRecordWindow(qint16 id, QWidget* parent = nullptr);
    ~TrackRecordWindow() override;

    qint16 instrument() const { return m_id; }
    const InstrumentRecord& record() const { return *m_record; }

    /// Reads the record again from the current forecast session of appState(), keeping the
    /// instrument, the sort and the dates on show where the new file still has them. For a
    /// new forecast file switched in while the window is open.
    void refill();
    /// A new forecast file switched in while the window is open: refill().
    void followForecast() override { refill(); }
    /// A new day: the file's age said again from appState() (its forecastAgeDays).
    void followNewDay() override;
    /// Shows a period (a row of the periods table) on both charts.
    void showPeriodOfRow(int row);

    GridView* periodsView() const { return m_periodsView; }
    GridView* monthsView() const { return m_monthsView; }
    GridView* figuresView() const { return m_figuresView; }
    RecordChart* profitChart() const { return m_profitChart; }
    RecordChart* drawdownChart() const { return m_drawdownChart; }
    QLabel* notes() const { return m_notes; }
    ForecastAgeLabel* forecastAge() const { return m_forecastAge; }
    RecordPeriodsModel* periodsModel() const { return m_periodsModel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void drawCharts();

    qint16 m_id;
    std::shared_ptr<const InstrumentRecord> m_record; ///< shared with the figures kept
    RecordPeriodsModel* m_periodsModel;
    RecordMonthsModel* m_monthsModel;
    RecordFiguresModel* m_figuresModel;
    GridView* m_periodsView;
    GridView* m_monthsView;
    GridView* m_figuresView;
    RecordChart* m_profitChart;
    RecordChart* m_drawdownChart;
    QLabel* m_notes;
    ForecastAgeLabel* m_forecastAge;
    bool m_loaded = false;
};

/// "Track Record - " and the instrument's name.
QString trackRecordTitle(const QString& name);

} // namespace qrx
