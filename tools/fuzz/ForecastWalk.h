#pragma once

#include <QString>

namespace qrxfuzz {

/// Takes a forecast file the way the program takes it without windows: the session's
/// four tables and the names index, the version and date checks, then for every
/// instrument, in a market session as its window holds one, the statistics and advice
/// queries (every advice row read), the net-profit chart (which takes the row count), the
/// signal panel with its stop levels against a text view, and the statistic chart's
/// column query, both charts against a recording chart. A DbError from one instrument's
/// queries is caught and the next goes on, as the windows do; a DbError of the start-up
/// leaves.
/// Anything else that escapes, or any crash, is a fault.
void walkForecastFile(const QString& path);

} // namespace qrxfuzz
