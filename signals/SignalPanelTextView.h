#pragma once

#include "signals/SignalPanelView.h"

#include <QString>
#include <array>

namespace qrx {

/// A SignalPanelView without a window: it keeps the texts and the caption colour that the
/// signal panel writes, as a market window would show them, and ignores the layout and
/// the showing. For the report command and for tests.
class SignalPanelTextView : public SignalPanelView {
public:
    int signalFrameColour = 0; ///< Windows colour value; 0 until written
    QString signalFrameCaption;
    QString adviceGridCaption;
    QString periodCaption;
    std::array<QString, 4> stopLines;
    bool stopLevelFrameShown = false;

    void setSignalFrameColour(int windowsColour) override { signalFrameColour = windowsColour; }
    void setSignalFrameCaption(const QString& caption) override { signalFrameCaption = caption; }
    void setAdviceGridCaption(const QString& caption) override { adviceGridCaption = caption; }
    void setPeriodCaption(const QString& caption) override { periodCaption = caption; }

    /// The statistics grid's sixteen columns.
    int statisticsColumnCount() const override { return 16; }
    void setStatisticsColumnWidth(int, int) override {}
    void setStatisticsNumberFormat(int, const QString&) override {}
    void setAdviceColumnWidth(int, int) override {}
    void setAdviceRowHeight(int) override {}

    /// Indexes outside 0 to 3 are ignored.
    void setStopLine(int index, const QString& text) override;

    void showStatisticsGrid() override {}
    void processPendingEvents() override {}
    void showAdviceGrid() override {}
    void drawChart() override {}
    void showStopLevelFrame() override { stopLevelFrameShown = true; }
};

} // namespace qrx
