#pragma once

#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "marketsession/MarketSession.h"
#include "support/TempDir.h"
#include "tools/demo/ForecastWriter.h"

#include <memory>

/// What the chart routines take from a market window, over a forecast file written for the
/// test: the window's market session on that file, with Data1 (its row count taken in the
/// reposition notice), Data3, the window state, and the names table with "IDIDX" current.
class ChartWindow {
public:
    explicit ChartWindow(const forecastwriter::ForecastFixture& fixture);

    /// BindInstrumentData: Data1 runs the statistics query of `id`, Data2 the advice query.
    void bind(qint16 id);

private:
    TempDir m_dir;
    QString m_path;
    std::shared_ptr<qrx::ForecastSession> m_forecast;

public:
    qrx::MarketSession session;
    qrx::DataSource& data1;
    qrx::DataSource& data3;
    qrx::MarketWindowState& state;
    qrx::Recordset& names();
};
