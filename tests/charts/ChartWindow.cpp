#include "ChartWindow.h"

#include "marketsession/InstrumentBinding.h"
#include "marketsession/RowCountNotice.h"

ChartWindow::ChartWindow(const forecastwriter::ForecastFixture& fixture) {
    m_path = m_dir.filePath(QStringLiteral("qrx.ntw"));
    fixture.write(m_path);
    m_names = qrx::Database::open(m_path)->openTable(QStringLiteral("IDname"),
                                                     qrx::Recordset::Kind::Table);
    m_names->setIndex(QStringLiteral("IDIDX"));
    QObject::connect(&data1, &qrx::DataSource::repositioned,
                     [this] { qrx::recordRowCountOnReposition(data1, state); });
}

void ChartWindow::bind(qint16 id) {
    data1.setDatabaseName(m_path);
    data1.setRecordSource(qrx::statisticsQuery(id));
    data1.refresh();
}
