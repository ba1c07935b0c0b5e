#pragma once

#include "core/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qrx {

/// The whole content of a Jet file as plain values, with no handle to the file or to
/// libmdb left in it, so that it can be produced in another process and passed on.
struct JetSnapshot {
    struct Column {
        QString name;
        Value::Kind kind = Value::Kind::Null; ///< the kind every non-Null value has
    };
    struct Index {
        QString name;
        QStringList columns; ///< key columns in key order
        bool primaryKey = false;
        bool unique = false;
    };
    struct Table {
        QString name;
        std::vector<Column> columns;
        std::vector<Index> indexes; ///< real indexes only; relationship entries are left out
        std::vector<std::vector<Value>> rows; ///< in file order
    };

    QString path;              ///< the file that was read
    int jetVersion = 3;        ///< 3 for Jet 3 (Access 97), 4 for Jet 4 and later
    std::vector<Table> tables; ///< user tables in catalog order
};

} // namespace qrx
