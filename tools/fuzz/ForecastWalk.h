#pragma once

#include <QString>

namespace qrxfuzz {

/// Takes a forecast file the way the program takes it without windows: the session's
/// four tables and the names index, the version and date checks, then for every
/// instrument the market window's statistics and advice queries (every row read), the
/// signal panel with its stop levels against a text view, and the statistic chart's
/// column query against a recording chart. A DbError from one instrument's queries is
/// caught and the next goes on, as the windows do; a DbError of the start-up leaves.
/// Anything else that escapes, or any crash, is a fault.
void walkForecastFile(const QString& path);

} // namespace qrxfuzz
