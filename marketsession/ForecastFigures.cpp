#include "marketsession/ForecastFigures.h"

#include "core/InstrumentCatalogue.h"
#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentFigures.h"

#include <QCoreApplication>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <stop_token>

namespace qrx {

namespace {

using FiguresFuture = std::shared_future<std::shared_ptr<const ForecastFigures>>;

struct KeptFigures {
    std::weak_ptr<const ForecastSession> session;
    QString localeName;
    FiguresFuture figures;
    std::stop_source stop; ///< asks a computation under way to give up
};

std::mutex& keptMutex() {
    static std::mutex mutex;
    return mutex;
}

// By session; an entry goes once its session has gone.
std::map<const ForecastSession*, KeptFigures>& kept() {
    static std::map<const ForecastSession*, KeptFigures> figures;
    return figures;
}

// A computation still under way when the application ends is asked to give up (its
// reading process is ended, SnapshotStream.h) and waited for while Qt is still there, and
// what was kept goes with it.
void forgetKeptFigures() {
    std::map<const ForecastSession*, KeptFigures> figures;
    {
        const std::lock_guard lock(keptMutex());
        figures.swap(kept());
    }
    for (auto& [session, entry] : figures)
        entry.stop.request_stop();
    for (auto& [session, entry] : figures)
        entry.figures.wait();
}

void keep(const std::shared_ptr<const ForecastSession>& session, const QLocale& locale,
          FiguresFuture figures, std::stop_source stop = std::stop_source(std::nostopstate)) {
    static const bool forgotten = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(forgetKeptFigures);
        return true;
    }();
    Q_UNUSED(forgotten);
    const std::lock_guard lock(keptMutex());
    for (auto it = kept().begin(); it != kept().end();)
        it = it->second.session.expired() ? kept().erase(it) : std::next(it);
    kept()[session.get()] =
        KeptFigures{session, locale.name(), std::move(figures), std::move(stop)};
}

std::optional<FiguresFuture> keptFuture(const std::shared_ptr<const ForecastSession>& session,
                                        const QLocale& locale) {
    const std::lock_guard lock(keptMutex());
    const auto found = kept().find(session.get());
    if (found == kept().end() || found->second.session.lock() != session ||
        found->second.localeName != locale.name())
        return std::nullopt;
    return found->second.figures;
}

RecordEntry entryOf(InstrumentRecord record, const QLocale& locale, QString failure = {}) {
    RecordEntry entry;
    entry.record = std::make_shared<const InstrumentRecord>(std::move(record));
    entry.texts = std::make_shared<const RecordTexts>(recordTexts(entry.record, locale));
    entry.failure = std::move(failure);
    return entry;
}

RecordEntry failedEntry(qint16 id, const QLocale& locale, const std::exception& error) {
    InstrumentRecord record;
    record.id = id;
    return entryOf(std::move(record), locale, QString::fromUtf8(error.what()));
}

RecordEntry readEntry(const std::shared_ptr<const ForecastSession>& session, const QString& path,
                      qint16 id, const QLocale& locale) {
    try {
        return entryOf(instrumentRecord(session, path, id), locale);
    } catch (const std::exception& error) {
        return failedEntry(id, locale, error);
    }
}

// One binding per instrument for the board's row and the record alike: the record is made
// of the rows the board's figures were summed from, so its periods are the board's.
void addInstrument(ForecastFigures& figures, const std::shared_ptr<const ForecastSession>& session,
                   const QString& path, qint16 id) {
    BoardInstrument board;
    board.figures.id = id;
    board.figures.window = instrumentById(id)->window;
    InstrumentReading reading;
    try {
        reading = readInstrument(session, path, id, figures.locale);
    } catch (const std::exception& error) {
        board.failure = QString::fromUtf8(error.what());
        figures.board.push_back(std::move(board));
        figures.records.push_back(failedEntry(id, figures.locale, error));
        return;
    }
    const QString name = reading.figures.name;
    if (reading.figuresFailure) {
        try {
            std::rethrow_exception(reading.figuresFailure);
        } catch (const std::exception& error) {
            board.failure = QString::fromUtf8(error.what());
        }
    } else {
        board.figures = std::move(reading.figures);
    }
    figures.board.push_back(std::move(board));
    figures.records.push_back(
        entryOf(instrumentRecord(std::move(reading.rows), id, name), figures.locale));
}

std::shared_ptr<const ForecastFigures>
figuresOf(const std::shared_ptr<const ForecastSession>& session, const QString& path,
          const QLocale& locale, std::stop_token stop = {}) {
    auto figures = std::make_shared<ForecastFigures>();
    figures->locale = locale;
    for (const Instrument& instrument : instruments()) {
        if (stop.stop_requested())
            return nullptr;
        addInstrument(*figures, session, path, instrument.id);
    }
    return figures;
}

} // namespace

std::shared_ptr<const ForecastFigures>
computeFiguresNow(const std::shared_ptr<const ForecastSession>& session, const QString& path,
                  const QLocale& locale) {
    auto figures = figuresOf(session, path, locale);
    std::promise<std::shared_ptr<const ForecastFigures>> done;
    done.set_value(figures);
    keep(session, locale, done.get_future().share());
    return figures;
}

void computeFiguresAheadOf(const std::shared_ptr<const ForecastSession>& session,
                           const QString& path, const QLocale& locale) {
    if (!session)
        return;
    const FileVersion inUse = session->database()->fileVersion();
    std::stop_source stop;
    FiguresFuture figures =
        std::async(
            std::launch::async,
            [path, locale, inUse,
             stop = stop.get_token()]() -> std::shared_ptr<const ForecastFigures> {
                try {
                    const std::shared_ptr<const ForecastSession> own =
                        ForecastSession::openWhole(path, stop);
                    if (!(own->database()->fileVersion() == inUse))
                        return nullptr; // another file by now: its own reading brings its figures
                    return figuresOf(own, path, locale, stop);
                } catch (const std::exception& error) {
                    if (!stop.stop_requested()) // given up as the program ends: nothing to say
                        qWarning("figures of %s: %s", qPrintable(path), error.what());
                    return nullptr;
                }
            })
            .share();
    keep(session, locale, std::move(figures), std::move(stop));
}

std::shared_ptr<const ForecastFigures>
keptFigures(const std::shared_ptr<const ForecastSession>& session, const QLocale& locale) {
    if (!session)
        return nullptr;
    const auto future = keptFuture(session, locale);
    return future ? future->get() : nullptr;
}

namespace {

// The figures kept for the session whose computation has ended; a view reads its own rows
// rather than wait on the reading of another thread.
std::shared_ptr<const ForecastFigures>
finishedFigures(const std::shared_ptr<const ForecastSession>& session, const QLocale& locale) {
    if (!session)
        return nullptr;
    const auto future = keptFuture(session, locale);
    if (!future || future->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return future->get();
}

} // namespace

std::vector<BoardInstrument> boardFigures(const std::shared_ptr<const ForecastSession>& session,
                                          const QString& path, const QLocale& locale) {
    if (const auto figures = finishedFigures(session, locale))
        return figures->board;
    return readBoard(session, path, locale);
}

RecordEntry recordWithTexts(const std::shared_ptr<const ForecastSession>& session,
                            const QString& path, qint16 id, const QLocale& locale) {
    if (const auto figures = finishedFigures(session, locale))
        for (const RecordEntry& entry : figures->records)
            if (entry.record->id == id)
                return entry;
    return readEntry(session, path, id, locale);
}

} // namespace qrx
