#pragma once

#include "core/Value.h"
#include "forecast/RowSource.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qrx {

class Database;

/// A result set on a table or a query, with a current row. All calls on the
/// user-interface thread. Every failing call throws DbError.
class Recordset {
public:
    enum class Kind { Dynaset, Table };

    Recordset(std::shared_ptr<const Database> database, std::shared_ptr<const RowSource> rows,
              Kind kind, QString sourceName);

    Kind kind() const { return m_kind; }
    QString sourceName() const { return m_sourceName; } ///< table name or query text
    std::shared_ptr<const Database> database() const { return m_database; }
    /// The rows, where they are held: for a table, the stored table itself.
    std::shared_ptr<const RowSource> rows() const { return m_rows; }
    /// The rows as plain values; for a table, a copy made on the first call and shared
    /// by every result set on the table. Prefer rows() where it serves.
    std::shared_ptr<const ResultData> data() const;

    void moveFirst();
    void moveLast();
    void moveNext(); ///< from the last row leaves no current row, without error
    void movePrevious();
    bool eof() const;
    bool bof() const;
    bool hasCurrentRow() const;
    int position() const { return m_row; } ///< index of the current row; may be -1 or size()

    /// Rows visited so far: all of them once moveLast has run.
    int recordCount() const;

    /// Column value of the current row by name in any case. Throws when there is no
    /// current row or no such column.
    Value value(const QString& column) const;
    Value value(int column) const;

    /// Table result sets: make a named index of the table current; later seeks use it.
    void setIndex(const QString& indexName);
    QString index() const { return m_indexName; }
    /// Seek "=" on the current index: the current row becomes the first whose key
    /// equals the key; without a match there is no current row and noMatch() is true.
    void seek(const QString& comparison, qint64 key);
    bool noMatch() const { return m_noMatch; }

    void close();
    bool isOpen() const { return m_open; }

    /// Adds a listener called after every change of the current row, the program's own
    /// moves included; the id returned removes it again.
    int addRepositionListener(std::function<void()> listener);
    void removeRepositionListener(int id);

private:
    void moveTo(int row);
    void requireOpen() const;
    void requireCurrentRow(int column) const; ///< names the column when it fails
    int rowAt(int position) const; ///< row of the data at a position in the current order
    int size() const { return m_rows->rowCount(); }
    [[noreturn]] void fail(const QString& what) const;

    std::shared_ptr<const Database> m_database;
    std::shared_ptr<const RowSource> m_rows;
    // Charts and grids read one column row after row: the last name found is kept.
    mutable QString m_lastColumnName;
    mutable int m_lastColumnIndex = -1;
    Kind m_kind;
    QString m_sourceName;
    int m_row = 0;
    int m_visited = 0;
    bool m_open = true;
    bool m_noMatch = false;
    QString m_indexName;
    std::vector<int> m_indexOrder; ///< row numbers in the current index's key order
    std::vector<int> m_indexColumns;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListenerId = 1;
};

} // namespace qrx
