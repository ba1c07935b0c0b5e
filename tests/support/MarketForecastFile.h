#pragma once

#include <QDate>
#include <QString>

/// Writes a small forecast file for the market tests: every instrument id from 1 to 24
/// gets `rows` statistics rows on consecutive days from `first` (stored newest first, so
/// the queries must sort), three advice lines stored out of sortnr order, and a name.
/// Instrument id N closes at N + day/100 and its TotalLoss is -0.25.
void writeMarketForecastFile(const QString& path, int rows = 5, QDate first = QDate(1997, 7, 14));

/// The advice line of an instrument at a sortnr (1 to 3).
QString adviceLine(int id, int sortnr);
