#pragma once

#include <QString>

namespace qrx {

/// What the signal panel routines (showSignalPanel, showStopLevels) need of a market
/// window. The routines decide every text, value and the order of the calls; the window
/// only puts each value on its control. Called on the user-interface thread.
///
/// How a market window implements it:
///  - setSignalFrameColour: `Frame1`'s caption colour (ForeColor), a Windows colour value
///    0x00BBGGRR (signals/SignalColour.h turns it into a QColor: 16711680 blue, 255 red).
///  - setSignalFrameCaption: `Frame1`'s caption (its group-box title).
///  - setAdviceGridCaption: `TDBGridS2`'s caption bar.
///  - setPeriodCaption: `Frame3D5`'s caption.
///  - statisticsColumnCount, setStatisticsColumnWidth, setStatisticsNumberFormat:
///    `TDBGridS1`'s column count, a column's width in twips, a column's NumberFormat.
///  - setAdviceColumnWidth, setAdviceRowHeight: `TDBGridS2`'s column width and row
///    height, in twips.
///  - setStopLine: the caption of `Panel3D8(index)`, index 0 to 3. The panels keep the
///    colours the window gave them; no colour is set here.
///  - showStatisticsGrid, showAdviceGrid, showStopLevelFrame: Visible = true on
///    `TDBGridS1`, `TDBGridS2` and `Frame3D5`.
///  - drawChart: `Graph1`'s draw mode 2 (ChartDrawMode::Draw), which draws the points the
///    net-profit chart loaded.
///  - processPendingEvents: one pass through the waiting window events
///    (runPendingEventsOnce in widgets/PendingEvents.h).
class SignalPanelView {
public:
    virtual ~SignalPanelView() = default;

    virtual void setSignalFrameColour(int windowsColour) = 0;
    virtual void setSignalFrameCaption(const QString& caption) = 0;
    virtual void setAdviceGridCaption(const QString& caption) = 0;
    virtual void setPeriodCaption(const QString& caption) = 0;

    virtual int statisticsColumnCount() const = 0;
    virtual void setStatisticsColumnWidth(int column, int twips) = 0;
    virtual void setStatisticsNumberFormat(int column, const QString& numberFormat) = 0;
    virtual void setAdviceColumnWidth(int column, int twips) = 0;
    virtual void setAdviceRowHeight(int twips) = 0;

    virtual void setStopLine(int index, const QString& text) = 0;

    virtual void showStatisticsGrid() = 0;
    virtual void processPendingEvents() = 0;
    virtual void showAdviceGrid() = 0;
    virtual void drawChart() = 0;
    virtual void showStopLevelFrame() = 0;
};

} // namespace qrx
