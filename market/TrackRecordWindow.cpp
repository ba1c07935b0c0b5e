#include "market/TrackRecordWindow.h"

#include "charts/RecordChart.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/ForecastAgeLabel.h"
#include "market/GridView.h"
#include "marketsession/ForecastFigures.h"
#include "marketsession/RecordModels.h"
#include "widgets/FocusMark.h"
#include "widgets/ScreenPlacement.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>
#include <limits>
#include <utility>

namespace qrx {

namespace {

const QColor kNetProfitColour(0, 70, 160);
const QColor kHoldingColour(120, 80, 0);
const QColor kDrawdownColour(170, 0, 0);

GridView* recordGrid(QWidget* parent, const char* name, const QString& accessibleName,
                     QAbstractItemModel* model) {
    auto* view = new GridView(parent);
    view->setObjectName(QLatin1String(name));
    view->setAccessibleName(accessibleName);
    view->setModel(model);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

} // namespace

QString trackRecordTitle(const QString& name) {
    return QStringLiteral("Track Record - ") + name;
}

TrackRecordWindow::TrackRecordWindow(qint16 id, QWidget* parent)
    : QWidget(parent), m_id(id), m_periodsModel(new RecordPeriodsModel(this)),
      m_monthsModel(new RecordMonthsModel(this)), m_figuresModel(new RecordFiguresModel(this)),
      m_periodsView(recordGrid(this, "RecordPeriods", tr("Periods"), m_periodsModel)),
      m_monthsView(recordGrid(this, "RecordMonths", tr("Months and years"), m_monthsModel)),
      m_figuresView(recordGrid(this, "RecordFigures", tr("Figures"), m_figuresModel)),
      m_profitChart(new RecordChart(this)), m_drawdownChart(new RecordChart(this)),
      m_notes(new QLabel(this)), m_forecastAge(new ForecastAgeLabel(this)) {
    setObjectName(QStringLiteral("TrackRecord"));
    m_profitChart->setObjectName(QStringLiteral("RecordProfitChart"));
    m_drawdownChart->setObjectName(QStringLiteral("RecordDrawdownChart"));
    m_notes->setObjectName(QStringLiteral("RecordNotes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_periodsView->horizontalHeader()->setSortIndicatorShown(true);
    m_periodsView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_periodsView->setSortingEnabled(true);
    connect(m_periodsView, &GridView::rowChosen, this, &TrackRecordWindow::showPeriodOfRow);
    connect(m_periodsView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { showPeriodOfRow(index.row()); });

    // The two charts show the same dates.
    connect(m_profitChart, &RecordChart::shownKeysChanged, m_drawdownChart, &RecordChart::showKeys);
    connect(m_drawdownChart, &RecordChart::shownKeysChanged, m_profitChart, &RecordChart::showKeys);
    markFocus(m_profitChart);
    markFocus(m_drawdownChart);

    // The charts take what the figures leave, the figures as wide as their texts; beneath
    // them the periods and the months share the width between them.
    auto* charts = new QVBoxLayout;
    charts->addWidget(m_profitChart, 3);
    charts->addWidget(m_drawdownChart, 2);
    auto* top = new QHBoxLayout;
    top->addLayout(charts, 1);
    top->addWidget(m_figuresView);
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_periodsView, 3);
    tables->addWidget(m_monthsView, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_forecastAge);
    layout->addWidget(m_notes);
    layout->addLayout(top, 5);
    layout->addLayout(tables, 3);
    setTabOrder(m_periodsView, m_profitChart);
    setTabOrder(m_profitChart, m_drawdownChart);
    setTabOrder(m_drawdownChart, m_monthsView);
    setTabOrder(m_monthsView, m_figuresView);
    setFocusProxy(m_periodsView);

    fill();
}

TrackRecordWindow::~TrackRecordWindow() = default;

void TrackRecordWindow::fill() {
    const QLocale locale; // the program's locale, as the market windows use it
    RecordEntry entry = recordWithTexts(appState().session, appState().forecastFile, m_id, locale);
    m_record = std::move(entry.record);
    const QString failure =
        entry.failure.isEmpty()
            ? QString()
            : QStringLiteral("The track record can't be read: %1").arg(entry.failure);
    QString name = m_record->name;
    if (name.isEmpty())
        if (const auto instrument = instrumentById(m_id))
            name = QString::fromLatin1(instrument->toolbarTip);
    setWindowTitle(trackRecordTitle(name));
    setAccessibleName(windowTitle());
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(windowTitle());

    m_periodsModel->setTexts(entry.texts);
    m_monthsModel->setTexts(entry.texts);
    m_figuresModel->setTexts(entry.texts);
    const QStringList notes = failure.isEmpty() ? recordNotes(*m_record) : QStringList{failure};
    m_notes->setText(notes.join(QLatin1Char(' ')));
    m_notes->setAccessibleName(m_notes->text());
    m_notes->setVisible(!notes.isEmpty());
    m_forecastAge->readForecast();
    drawCharts();
    for (GridView* view : {m_periodsView, m_monthsView, m_figuresView})
        view->fitColumnsToTexts();
    // Room for a scroll bar beside them, should the window be too low for all the figures.
    m_figuresView->setFixedWidth(m_figuresView->horizontalHeader()->length() +
                                 2 * m_figuresView->frameWidth() +
                                 style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TrackRecordWindow::drawCharts() {
    const QLocale locale;
    std::vector<QDate> dates;
    std::vector<double> netProfit;
    dates.reserve(m_record->rows.size());
    netProfit.reserve(m_record->rows.size());
    // A row without a NetProfit is no point of the curve: the file has none for that day.
    for (const StatisticsRow& row : m_record->rows) {
        dates.push_back(row.date);
        netProfit.push_back(row.netProfit.value_or(std::numeric_limits<double>::quiet_NaN()));
    }
    std::vector<RecordShade> shades;
    for (const RecordPeriod& period : m_record->periods)
        shades.push_back(
            {period.firstRow + 1, period.lastRow + 1, period.direction == SignalDirection::Buy});
    const QString name = windowTitle().mid(trackRecordTitle(QString()).size());
    m_profitChart->draw(tr("Net profit and holding - %1").arg(name), dates,
                        {{tr("Net profit"), netProfit, kNetProfitColour, Qt::SolidLine},
                         {tr("Holding"), m_record->holding, kHoldingColour, Qt::DashLine}},
                        shades, locale);
    m_drawdownChart->draw(tr("Drawdown - %1").arg(name), std::move(dates),
                          {{tr("Drawdown"), m_record->drawdown, kDrawdownColour, Qt::SolidLine}},
                          std::move(shades), locale);
}

void TrackRecordWindow::refill() {
    std::optional<DatedPart> shown = m_profitChart->shownPart();
    const int current = m_periodsModel->periodAt(m_periodsView->currentIndex().row());
    const QDate currentFirst =
        current >= 0 ? m_record->periods[std::size_t(current)].first : QDate();
    fill();
    if (shown) {
        // Back to the points of those dates, edge to edge.
        shown->before = shown->after = 0.5;
        m_profitChart->showPart(*shown);
    }
    for (std::size_t period = 0; period < m_record->periods.size(); ++period)
        if (m_record->periods[period].first == currentFirst) {
            const int row = m_periodsModel->rowOfPeriod(int(period));
            m_periodsView->setCurrentIndex(
                m_periodsModel->index(row, std::max(0, m_periodsView->currentIndex().column())));
        }
}

void TrackRecordWindow::followNewDay() {
    m_forecastAge->showAge();
}

void TrackRecordWindow::showPeriodOfRow(int row) {
    const int period = m_periodsModel->periodAt(row);
    if (period < 0)
        return;
    const RecordPeriod& shown = m_record->periods[std::size_t(period)];
    m_profitChart->showPoints(shown.firstRow + 1, shown.lastRow + 1);
}

void TrackRecordWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(windowTitle());
    showMaximizedInPlace(this);
    m_periodsView->setFocus();
}

} // namespace qrx
