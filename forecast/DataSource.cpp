/*
 * Opens a table or query on the held database and makes its rows the current result set. refresh,
 * setRecordset and closeRecordset all end in attach, which moves the one reposition listener to
 * the new result set and emits recordsetChanged. The listener captures this, so detach must run
 * before a result set is let go: other holders may keep it alive.
 */
#include "forecast/DataSource.h"

namespace qrx {

namespace {

/// A record source that is a bare table name rather than a query text.
bool namesTable(const QString& recordSource) {
    const QString s = recordSource.trimmed();
    if (s.isEmpty())
        return false;
    // Brackets allow names with spaces: [Price List] is a table, while Price List without them is
    // taken as a query.
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
        return true;
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

} // namespace

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    detach();
}

void DataSource::setDatabase(std::shared_ptr<const Database> database) {
    m_database = std::move(database);
}

void DataSource::setRecordSource(const QString& jetSql) {
    m_recordSource = jetSql;
}

void DataSource::refresh() {
    const std::shared_ptr<const Database> database = m_database;
    if (!database)
        throw DbError(QStringLiteral("The data source %1 has no open forecast file to run its "
                                     "record source \"%2\" on.")
                          .arg(objectName(), m_recordSource));
    if (m_recordSource.trimmed().isEmpty())
        throw DbError(QStringLiteral("The data source has no record source to run on the "
                                     "database file \"%1\".")
                          .arg(database->path()));

    QString source = m_recordSource.trimmed();
    std::shared_ptr<Recordset> recordset;
    if (namesTable(source)) {
        if (source.startsWith(QLatin1Char('[')))
            source = source.mid(1, source.size() - 2);
        recordset = database->openTable(source, Recordset::Kind::Dynaset);
    } else {
        recordset = database->openQuery(m_recordSource);
    }
    // Reached only when the opening succeeded; if it throws, the previous result set stays
    // attached.
    attach(std::move(recordset));
}

void DataSource::setRecordset(std::shared_ptr<Recordset> recordset) {
    // Read before the move below empties the pointer.
    m_database = recordset ? recordset->database() : nullptr;
    attach(std::move(recordset));
}

void DataSource::closeRecordset() {
    if (m_recordset)
        m_recordset->close();
    attach(nullptr);
}

void DataSource::detach() {
    if (m_recordset && m_listenerId != 0)
        m_recordset->removeRepositionListener(m_listenerId);
    m_listenerId = 0;
}

void DataSource::attach(std::shared_ptr<Recordset> recordset) {
    // Must come first, as m_listenerId belongs to the result set still held.
    detach();
    m_recordset = std::move(recordset);
    if (m_recordset)
        m_listenerId = m_recordset->addRepositionListener([this] { emit repositioned(); });
    emit recordsetChanged();
}

} // namespace qrx
