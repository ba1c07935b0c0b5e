#pragma once

#include <QString>
#include <optional>

namespace qrx {

/// The file that a path names, its file name taken in any case (the program names one file
/// `QRX.ntw` in one place and `qrx.ntw` in another, and a download may arrive as either):
/// the path itself when something has that exact name; else, of the entries of its folder
/// that are not folders and whose names differ from it in case only, the first in the order
/// of their code points (`QRX.NTW` before `Qrx.ntw` before `qrx.ntw`), so that the choice is
/// the same on every run; nothing when there is none. The one lookup of the forecast file,
/// at start-up, while it is watched and when a path is opened.
std::optional<QString> pathInAnyCase(const QString& path);

} // namespace qrx
