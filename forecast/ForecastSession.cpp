#include "forecast/ForecastSession.h"

namespace qrx {

std::shared_ptr<ForecastSession> ForecastSession::open(const QString& path) {
    std::shared_ptr<ForecastSession> session(new ForecastSession);
    session->m_database = Workspace::defaultWorkspace().openDatabase(path);
    const Database& db = *session->m_database;
    session->m_statistics = db.openTable(QStringLiteral("stat"), Recordset::Kind::Dynaset);
    session->m_advice = db.openTable(QStringLiteral("advice"), Recordset::Kind::Dynaset);
    session->m_names = db.openTable(QStringLiteral("IDname"), Recordset::Kind::Table);
    session->m_version = db.openTable(QStringLiteral("Version"), Recordset::Kind::Table);
    session->m_names->setIndex(QStringLiteral("IDIDX"));
    return session;
}

Value ForecastSession::readVersionNumber() const {
    m_version->moveFirst();
    if (!m_version->hasCurrentRow())
        throw DbError(
            QStringLiteral("The table Version of %1 has no row.").arg(m_database->path()));
    return m_version->value(QStringLiteral("VerNo"));
}

} // namespace qrx
