/*
 * Writes the fixture to a temporary file, opens it as a forecast and runs a market session on it.
 */
#include "ChartWindow.h"

namespace {

QString writtenFile(const TempDir& dir, const forecastwriter::ForecastFixture& fixture) {
    const QString path = dir.filePath(QStringLiteral("QRX.ntw"));
    fixture.write(path);
    return path;
}

} // namespace

// Members initialise in declaration order: the file precedes the forecast, and the session
// precedes the references taken from it.
ChartWindow::ChartWindow(const forecastwriter::ForecastFixture& fixture)
    : m_path(writtenFile(m_dir, fixture)), m_forecast(qrx::ForecastSession::open(m_path)),
      session(m_forecast, m_path), data1(session.statisticsSource()), data3(session.chartSource()),
      state(session.state()) {}

void ChartWindow::bind(qint16 id) {
    session.bindInstrumentData(id);
}

qrx::Recordset& ChartWindow::names() {
    return m_forecast->names();
}
