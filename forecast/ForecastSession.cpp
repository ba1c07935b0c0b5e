#include "forecast/ForecastSession.h"

#include "forecast/AnyCasePath.h"
#include "forecast/ForecastChecks.h"

#include <QDir>
#include <QFileInfo>

namespace qrx {

std::optional<QString> forecastFileIn(const QString& folder) {
    return pathInAnyCase(folder + QString::fromLatin1(kForecastFileName));
}

QString userForecastFolder() {
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/quorax")) + QLatin1Char('/');
}

QString findForecastFile(const ForecastPlaces& places) {
    if (auto file = forecastFileIn(places.appFolder))
        return *file;
    if (!places.commandLineFile.isEmpty() && QFileInfo::exists(places.commandLineFile))
        return places.commandLineFile;
    if (!places.userFolder.isEmpty())
        if (auto file = forecastFileIn(places.userFolder))
            return *file;
    return places.appFolder + QString::fromLatin1(kForecastFileName);
}

QString findForecastFile(const QString& appFolder) {
    return findForecastFile(ForecastPlaces{appFolder, {}, {}});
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

std::shared_ptr<ForecastSession> ForecastSession::openWhole(const QString& path,
                                                            std::stop_token stop) {
    return open(Database::openWhole(path, std::move(stop)));
}

void ForecastSession::readAll() const {
    m_database->readAllTables();
}

void ForecastSession::startReadingRest() const {
    m_database->startReadingRest();
}

void ForecastSession::runOnCopy(CopyTask task) const {
    m_database->runOnCopy(
        [task = std::move(task)](const std::shared_ptr<Database>& copy, std::stop_token stop) {
            task(open(copy), std::move(stop)); // set up as this one was, on the copy's thread
        });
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
