/*
 * Finds the forecast file and turns its database into a session. Each way of opening ends in the
 * overload that takes a database, which checks for the deferred tables and opens the small ones.
 * Statistics and advice rows wait for their first accessor call or for readAll.
 */
#include "forecast/ForecastSession.h"

#include "forecast/ForecastChecks.h"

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
    // Plain string order puts capitals first, so "QRX.NTW" is chosen before "qrx.ntw".
    std::sort(matches.begin(), matches.end());
    return appFolder + (matches.isEmpty() ? name : matches.first());
}

namespace {

const QString kStatistics = QStringLiteral("stat");
const QString kAdvice = QStringLiteral("advice");

} // namespace

std::shared_ptr<ForecastSession> ForecastSession::open(const QString& path) {
    // The temporary opening lives until the full expression ends, so the reference stays valid
    // throughout finish().
    return open(*startOpening(path));
}

std::unique_ptr<DatabaseOpening> ForecastSession::startOpening(const QString& path) {
    // Table and column must match what newestForecastDate asks for; otherwise its greatestValue
    // call could not use the value found here.
    return Database::startOpeningPartly(path, {QStringLiteral("IDname"), QStringLiteral("Version")},
                                        ColumnName{kStatistics, kForecastDateColumn});
}

std::shared_ptr<ForecastSession> ForecastSession::open(DatabaseOpening& opening) {
    return open(opening.finish());
}

std::shared_ptr<ForecastSession> ForecastSession::open(std::shared_ptr<Database> database) {
    std::shared_ptr<ForecastSession> session(new ForecastSession);
    session->m_database = std::move(database);
    const Database& db = *session->m_database;
    // Read later, but they must be there now, as when they were opened at once.
    db.columnNames(kStatistics);
    // The returned names are dropped; the call matters because it throws when the table is absent.
    db.columnNames(kAdvice);
    session->m_names = db.openTable(QStringLiteral("IDname"), Recordset::Kind::Table);
    session->m_version = db.openTable(QStringLiteral("Version"), Recordset::Kind::Table);
    session->m_names->setIndex(QStringLiteral("IDIDX"));
    return session;
}

void ForecastSession::readAll() const {
    m_database->readAllTables();
}

Recordset& ForecastSession::statistics() const {
    // Later calls return the same recordset, so callers share its current row.
    if (!m_statistics)
        m_statistics = m_database->openTable(kStatistics, Recordset::Kind::Dynaset);
    return *m_statistics;
}

Recordset& ForecastSession::advice() const {
    if (!m_advice)
        m_advice = m_database->openTable(kAdvice, Recordset::Kind::Dynaset);
    return *m_advice;
}

Value ForecastSession::readVersionNumber() const {
    // This also moves the row that users of version() see.
    m_version->moveFirst();
    if (!m_version->hasCurrentRow())
        throw DbError(
            QStringLiteral("The table Version of %1 has no row.").arg(m_database->path()));
    return m_version->value(QStringLiteral("VerNo"));
}

} // namespace qrx
