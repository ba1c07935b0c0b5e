#pragma once

#include <QString>
#include <stdexcept>

namespace qrx {

/// A failing database operation. The message names the file and the table, column,
/// index or query involved, so it can be shown to a user as it stands.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace qrx
