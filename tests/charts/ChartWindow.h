#pragma once

#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"
#include "forecast/Database.h"
#include "support/TempDir.h"
#include "tools/demo/ForecastWriter.h"

#include <memory>

/// What the chart routines take from a market window, over a forecast file written for the
/// test: Data1 with its row count wired to the reposition notice as the window wires it,
/// Data3, the window state, and the names table with "IDIDX" current.
class ChartWindow {
public:
    explicit ChartWindow(const forecastwriter::ForecastFixture& fixture);

    /// BindInstrumentData's part for the charts: Data1 runs the statistics query of `id`.
    void bind(qint16 id);

    qrx::DataSource data1;
    qrx::DataSource data3;
    qrx::MarketWindowState state;
    qrx::Recordset& names() { return *m_names; }

private:
    TempDir m_dir;
    QString m_path;
    std::shared_ptr<qrx::Recordset> m_names;
};
