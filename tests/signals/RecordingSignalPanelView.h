#pragma once

#include "signals/SignalPanelView.h"

#include <QStringList>

/// A SignalPanelView that writes down every call, in order, as one short text each:
/// "colour 255", "frame <caption>", "advice <caption>", "period <caption>",
/// "width <col> <twips>", "format <col> <format>", "adviceWidth <col> <twips>",
/// "rowHeight <twips>", "line <index> <text>", "showStatistics", "events", "showAdvice",
/// "draw", "showFrame".
class RecordingSignalPanelView : public qrx::SignalPanelView {
public:
    QStringList calls;
    int columnCount = 16;

    QStringList callsStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& call : calls)
            if (call.startsWith(prefix))
                found << call;
        return found;
    }

    void setSignalFrameColour(int value) override { add("colour " + QString::number(value)); }
    void setSignalFrameCaption(const QString& caption) override { add("frame " + caption); }
    void setAdviceGridCaption(const QString& caption) override { add("advice " + caption); }
    void setPeriodCaption(const QString& caption) override { add("period " + caption); }
    int statisticsColumnCount() const override { return columnCount; }
    void setStatisticsColumnWidth(int column, int twips) override {
        add(QStringLiteral("width %1 %2").arg(column).arg(twips));
    }
    void setStatisticsNumberFormat(int column, const QString& format) override {
        add(QStringLiteral("format %1 %2").arg(column).arg(format));
    }
    void setAdviceColumnWidth(int column, int twips) override {
        add(QStringLiteral("adviceWidth %1 %2").arg(column).arg(twips));
    }
    void setAdviceRowHeight(int twips) override { add("rowHeight " + QString::number(twips)); }
    void setStopLine(int index, const QString& text) override {
        add(QStringLiteral("line %1 %2").arg(index).arg(text));
    }
    void showStatisticsGrid() override { add("showStatistics"); }
    void processPendingEvents() override { add("events"); }
    void showAdviceGrid() override { add("showAdvice"); }
    void drawChart() override { add("draw"); }
    void showStopLevelFrame() override { add("showFrame"); }

private:
    void add(const QString& call) { calls << call; }
};
