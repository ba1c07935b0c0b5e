#pragma once

#include "forecast/Database.h"

#include <QObject>
#include <memory>

namespace qrx {

/// A data source as a market window holds it: a database path and a record source
/// (a query text); refresh runs the query and makes its rows the current result set,
/// to which grids bind. UI-free; all calls on the user-interface thread.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    void setDatabaseName(const QString& path);
    QString databaseName() const { return m_databaseName; }
    void setRecordSource(const QString& jetSql);
    QString recordSource() const { return m_recordSource; }

    // Connection attributes kept as set; the file is read-only in every case.
    void setConnect(const QString& connect) { m_connect = connect; }
    QString connect() const { return m_connect; }
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }
    bool exclusive() const { return m_exclusive; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

    /// Runs the record source against the database path (or, after setRecordset, the
    /// database of the result set taken); the rows become the result set, on its first
    /// row. Throws DbError.
    void refresh();

    Recordset* recordset() const { return m_recordset.get(); }
    std::shared_ptr<Recordset> sharedRecordset() const { return m_recordset; }
    /// Takes another source's result set (or none, releasing it).
    void setRecordset(std::shared_ptr<Recordset> recordset);
    /// Closes and releases the current result set.
    void closeRecordset();

signals:
    void repositioned();     ///< after every change of the current row
    void recordsetChanged(); ///< after refresh or setRecordset: the bound grids refill

private:
    void attach(std::shared_ptr<Recordset> recordset);
    void detach(); ///< stops listening to the current result set

    QString m_databaseName;
    QString m_recordSource;
    QString m_connect = QStringLiteral("Access");
    bool m_exclusive = false;
    bool m_readOnly = false;
    std::shared_ptr<const Database> m_database; ///< from the last taken result set
    std::shared_ptr<Recordset> m_recordset;
    int m_listenerId = 0; ///< our reposition listener on m_recordset
};

} // namespace qrx
