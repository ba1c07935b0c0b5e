#pragma once

#include "forecast/Database.h"

#include <QObject>
#include <memory>

namespace qrx {

/// A data source as a market window holds it: the database it queries and a record
/// source (a query text); refresh runs the query and makes its rows the current result
/// set, to which grids bind. UI-free; all calls on the user-interface thread.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    /// The open database that refresh queries: the forecast session's, so that every read
    /// of a window comes from the one checked file the window follows.
    void setDatabase(std::shared_ptr<const Database> database);
    std::shared_ptr<const Database> database() const { return m_database; }
    void setRecordSource(const QString& jetSql);
    QString recordSource() const { return m_recordSource; }

    /// Runs the record source against the database (set, or that of the result set taken
    /// last); the rows become the result set, on its first row. Throws DbError when there
    /// is no database or the query fails.
    void refresh();

    Recordset* recordset() const { return m_recordset.get(); }
    std::shared_ptr<Recordset> sharedRecordset() const { return m_recordset; }
    /// Takes another source's result set and its database (or none, releasing both).
    void setRecordset(std::shared_ptr<Recordset> recordset);
    /// Closes and releases the current result set; the database stays for the next refresh.
    void closeRecordset();

signals:
    void repositioned();     ///< after every change of the current row
    void recordsetChanged(); ///< after refresh or setRecordset: the bound grids refill

private:
    void attach(std::shared_ptr<Recordset> recordset);
    void detach(); ///< stops listening to the current result set

    QString m_recordSource;
    std::shared_ptr<const Database> m_database;
    std::shared_ptr<Recordset> m_recordset;
    int m_listenerId = 0; ///< our reposition listener on m_recordset
};

} // namespace qrx
