#pragma once

// The figures of all 24 instruments of one forecast file, worked out once per file: the
// signal board's and every instrument's track record with the texts of its tables. Computed
// ahead, in a thread of its own, as soon as a file is read (the start-up's, and a newer one
// before the program switches to it), so that neither window computes them while the user
// waits for it; a window opened before that computation has ended reads its own rows.
//
// A session's database may be used by one thread only, so the ahead computation reads a
// session that no other thread touches: the start-up's file opened once more on its own
// (computeFiguresAheadOf), or a newer file's session before it is handed over
// (computeFiguresNow in the thread that read it).

#include "marketsession/InstrumentRecord.h"
#include "marketsession/RecordModels.h"
#include "marketsession/SignalBoardModel.h"

#include <QLocale>
#include <QString>
#include <memory>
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
/// session must not be in use by another thread meanwhile.
std::shared_ptr<const ForecastFigures>
computeFiguresNow(const std::shared_ptr<const ForecastSession>& session, const QString& path,
                  const QLocale& locale);

/// Starts computing the figures of `session` (opened from `path`, in use on the calling
/// thread) in a thread of its own, from the file opened once more there; they are kept
/// only when that opening read the same version of the file. Never throws.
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
