#pragma once

// The figures of all 24 instruments of one forecast file, worked out once per file: the
// signal board's and every instrument's track record with the texts of its tables. Computed
// ahead, off the user-interface thread, as soon as a file is read (the start-up's, and a
// newer one before the program switches to it), so that neither window computes them while
// the user waits for it; a window opened before that computation has ended reads its own
// rows.
//
// A session's database may be used by one thread only, so the ahead computation reads a
// session that no other thread touches, without reading the file again: for the start-up's
// file a copy of its session over the same tables, in the thread that reads the rest of the
// file once it has handed the rest over (computeFiguresAheadOf, ForecastSession::runOnCopy);
// for a newer file its own session before it is handed over (computeFiguresNow in the
// thread that read it).

#include "marketsession/InstrumentRecord.h"
#include "marketsession/RecordModels.h"
#include "marketsession/SignalBoardModel.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <stop_token>
#include <vector>

namespace qrx {

class ForecastSession;

/// One record with its tables' texts, or why it could not be read.
struct RecordEntry {
    std::shared_ptr<const InstrumentRecord> record; ///< an empty one when it can't be read
    std::shared_ptr<const RecordTexts> texts;
    QString failure; ///< empty when the record was read
};

struct ForecastFigures {
    QLocale locale;                     ///< the texts' locale
    std::vector<BoardInstrument> board; ///< as readBoard gives them
    std::vector<RecordEntry> records;   ///< by id, from 1
};

/// Computes the figures of `session` on the calling thread and keeps them for it. The
/// session must not be in use by another thread meanwhile. A stop requested through `stop`
/// (the program ends, the reading is superseded) gives up between instruments: nothing is
/// kept and null is returned.
std::shared_ptr<const ForecastFigures>
computeFiguresNow(const std::shared_ptr<const ForecastSession>& session, const QString& path,
                  const QLocale& locale, std::stop_token stop = {});

/// Starts computing the figures of `session` (opened from `path`, in use on the calling
/// thread) off that thread, on a copy of the session over the same tables once the rest of
/// the file is read (ForecastSession::runOnCopy): nothing here waits for it, and the file
/// is not read again. It gives up between instruments when the program ends or the
/// session's database is dropped, and keeps nothing when the rest can't be read. Never
/// throws.
void computeFiguresAheadOf(const std::shared_ptr<const ForecastSession>& session,
                           const QString& path, const QLocale& locale);

/// The figures kept for `session` in `locale`: waits for a computation under way; null
/// when none was started, it failed, or it read another version of the file.
std::shared_ptr<const ForecastFigures>
keptFigures(const std::shared_ptr<const ForecastSession>& session, const QLocale& locale);

/// The board's figures: those kept when their computation has ended, else read now
/// (readBoard), so that a view never waits on a computation under way.
std::vector<BoardInstrument> boardFigures(const std::shared_ptr<const ForecastSession>& session,
                                          const QString& path, const QLocale& locale);

/// An instrument's record with its tables' texts in `locale`: those kept when their
/// computation has ended, else worked out now; a record that can't be read is an empty one
/// with the failure.
RecordEntry recordWithTexts(const std::shared_ptr<const ForecastSession>& session,
                            const QString& path, qint16 id, const QLocale& locale);

} // namespace qrx
