#pragma once

// The track record in the report: `--record ID` prints one instrument's periods, months
// and figures as the track record window copies them (tab-separated, with the headings);
// `--json` gives every instrument's record as a "track_record" object.

#include "marketsession/InstrumentRecord.h"

#include <QLocale>
#include <QString>

namespace qrxreport {

/// The title line, the notes on what the rows lack, then "Periods", "Months and years" and
/// "Figures", each followed by its table and a blank line.
QString recordText(const qrx::InstrumentRecord& record, const QLocale& locale);

/// The record as a JSON object: "periods", "months", "figures" (named as in the help) and
/// "notes".
QString recordJson(const qrx::InstrumentRecord& record);

} // namespace qrxreport
