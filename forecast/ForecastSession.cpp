#include "forecast/ForecastSession.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qrx {

QString findForecastFile(const QString& appFolder) {
    const QString name = QString::fromLatin1(kForecastFileName);
    if (QFileInfo::exists(appFolder + name))
        return appFolder + name;
    // Name filters match without regard to case unless told otherwise; the sort makes the
    // choice the same on every run when several names differ in case only.
    QStringList matches =
        QDir(appFolder).entryList({name}, QDir::Files | QDir::System | QDir::Hidden, QDir::NoSort);
    std::sort(matches.begin(), matches.end());
    return appFolder + (matches.isEmpty() ? name : matches.first());
}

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
