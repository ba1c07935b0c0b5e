/*
 * Carries out the signal panel's display requests on a market window's controls.
 * showMarketSignalPanel() wraps the window in a view and passes it to the window's session, which
 * runs the panel routine and calls back through the view. The view holds no state beyond its
 * reference to the window.
 */
#include "market/MarketSignalPanelView.h"

#include "charts/ChartControl.h"
#include "charts/ChartProperty.h"
#include "core/AppState.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "marketsession/MarketSession.h"
#include "signals/SignalColour.h"
#include "widgets/PendingEvents.h"
#include "widgets/TextFit.h"

#include <QGroupBox>
#include <QLabel>

namespace qrx {

namespace {

// Changes one role in a copy of the widget's palette, so its other colours stay as they were.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

void MarketSignalPanelView::setSignalFrameColour(int windowsColour) {
    // A colour set on the grid itself takes precedence over one inherited from the frame, so the
    // next line's signal colour does not spread into it.
    setTextColour(m_window.adviceGrid(), m_window.palette().color(QPalette::WindowText));
    setTextColour(m_window.signalFrame(), colourFromWindowsValue(windowsColour));
}

void MarketSignalPanelView::setSignalFrameCaption(const QString& caption) {
    m_window.signalFrame()->setTitle(caption);
    // Runs after the title is set, since the width needed depends on the new text.
    widenToFitTitle(m_window.signalFrame());
}

void MarketSignalPanelView::setAdviceGridCaption(const QString& caption) {
    m_window.adviceGrid()->setCaption(caption);
}

void MarketSignalPanelView::setPeriodCaption(const QString& caption) {
    m_window.stopLevelFrame()->setTitle(caption);
    widenToFitTitle(m_window.stopLevelFrame());
}

int MarketSignalPanelView::statisticsColumnCount() const {
    return m_window.statisticsGrid()->columnCount();
}

void MarketSignalPanelView::setStatisticsColumnWidth(int column, int twips) {
    m_window.statisticsGrid()->setColumnWidth(column, twips);
}

void MarketSignalPanelView::setStatisticsNumberFormat(int column, const QString& numberFormat) {
    m_window.statisticsGrid()->setColumnNumberFormat(column, numberFormat);
}

void MarketSignalPanelView::setAdviceColumnWidth(int column, int twips) {
    m_window.adviceGrid()->setColumnWidth(column, twips);
}

void MarketSignalPanelView::setAdviceRowHeight(int twips) {
    m_window.adviceGrid()->setRowHeight(twips);
}

void MarketSignalPanelView::setStopLine(int index, const QString& text) {
    // An index outside 0 to 3 is ignored.
    if (index >= 0 && index < 4)
        m_window.stopLevelPanel(index)->setText(text);
}

void MarketSignalPanelView::showStatisticsGrid() {
    m_window.statisticsGrid()->show();
}

void MarketSignalPanelView::processPendingEvents() {
    runPendingEventsOnce();
}

void MarketSignalPanelView::showAdviceGrid() {
    m_window.adviceGrid()->show();
}

void MarketSignalPanelView::drawChart() {
    // Drawing is requested by writing a property, so data and settings for the chart must be in
    // place before this call.
    m_window.chart().setProperty(ChartProperty::DrawMode, int(ChartDrawMode::Draw));
}

void MarketSignalPanelView::showStopLevelFrame() {
    m_window.stopLevelFrame()->show();
}

SignalPanelOutcome showMarketSignalPanel(MarketWindow& window) {
    // Lives just for this call, and the window must outlast it.
    MarketSignalPanelView view(window);
    return window.session().showSignalPanel(appState().currentInstrumentId, window.traits().kind,
                                            QLocale(), view);
}

} // namespace qrx
