#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qrx {

class StreamBudget;

/// A column named by its table.
struct ColumnName {
    QString table;
    QString column;
};

/// What is read of a Jet file. By default every table, whole.
struct ReadRequest {
    /// The tables read whole, named in any case; every table when empty.
    QStringList tables;
    /// Whether the tables not read whole are described (name, columns, indexes).
    bool describeOthers = false;
    /// A column whose greatest value is found where the file is read, so that its rows
    /// need not be passed on.
    std::optional<ColumnName> greatestOf;
    /// What the answer may cost this program, shared by every reading of one file
    /// (StreamBudget.h); none gives the reading a budget of its own for the file's size.
    std::shared_ptr<StreamBudget> budget;

    bool readsWhole(const QString& table) const {
        return tables.isEmpty() || tables.contains(table, Qt::CaseInsensitive);
    }
};

} // namespace qrx
