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

// The figures promised by a computation in another thread, which alone holds this: those
// computed, or none once it has gone without them (given up, failed, or never run, as when
// the reading of the rest fails and its task is dropped).
class PromisedFigures {
public:
    PromisedFigures() = default;
    ~PromisedFigures() {
        if (!m_given)
            m_promise.set_value(nullptr);
    }
    PromisedFigures(const PromisedFigures&) = delete;
    PromisedFigures& operator=(const PromisedFigures&) = delete;

    FiguresFuture figures() { return m_promise.get_future().share(); }
    void give(std::shared_ptr<const ForecastFigures> figures) {
        m_promise.set_value(std::move(figures));
        m_given = true;
    }

private:
    std::promise<std::shared_ptr<const ForecastFigures>> m_promise;
    bool m_given = false;
};

// A computation in another thread as the program's end sees it: asked to give up, and
// waited for only once it has begun.
class FiguresComputation {
public:
    explicit FiguresComputation(FiguresFuture figures) : m_figures(std::move(figures)) {}

    std::stop_token stopToken() const { return m_stop.get_token(); }
    /// Called as the computation begins: false when it has been asked to stop already.
    bool begin() {
        const std::lock_guard lock(m_mutex);
        if (m_stop.stop_requested())
            return false;
        m_begun = true;
        return true;
    }
    /// Asks the computation to give up and waits for it to end, if it has begun: one not
    /// begun sees the stop as it begins and computes nothing.
    void stopAndWait() {
        m_stop.request_stop();
        {
            const std::lock_guard lock(m_mutex);
            if (!m_begun)
                return;
        }
        m_figures.wait();
    }

private:
    FiguresFuture m_figures;
    std::stop_source m_stop;
    std::mutex m_mutex;
    bool m_begun = false;
};

struct KeptFigures {
    std::weak_ptr<const ForecastSession> session;
    QString localeName;
    FiguresFuture figures;
    std::shared_ptr<FiguresComputation> computation; ///< while one may be under way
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

// A computation still under way when the application ends is asked to give up and waited
// for while Qt is still there, and what was kept goes with it.
void forgetKeptFigures() {
    std::map<const ForecastSession*, KeptFigures> figures;
    {
        const std::lock_guard lock(keptMutex());
        figures.swap(kept());
    }
    for (auto& [session, entry] : figures)
        if (entry.computation)
            entry.computation->stopAndWait();
}

void keep(const std::shared_ptr<const ForecastSession>& session, const QLocale& locale,
          FiguresFuture figures, std::shared_ptr<FiguresComputation> computation = nullptr) {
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
        KeptFigures{session, locale.name(), std::move(figures), std::move(computation)};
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
                  const QLocale& locale, std::stop_token stop) {
    if (stop.stop_requested())
        return nullptr;
    auto figures = figuresOf(session, path, locale, stop);
    if (!figures)
        return nullptr; // given up: nothing is kept, and a view reads its own rows
    std::promise<std::shared_ptr<const ForecastFigures>> done;
    done.set_value(figures);
    keep(session, locale, done.get_future().share());
    return figures;
}

void computeFiguresAheadOf(const std::shared_ptr<const ForecastSession>& session,
                           const QString& path, const QLocale& locale) {
    if (!session)
        return;
    auto promised = std::make_shared<PromisedFigures>();
    const FiguresFuture figures = promised->figures();
    auto computation = std::make_shared<FiguresComputation>(figures);
    keep(session, locale, figures, computation);
    // The task holds no part of `session`: the session's database waits for the task when
    // it goes, so the task must never be the one to drop it.
    session->runOnCopy([promised, computation, path,
                        locale](const std::shared_ptr<const ForecastSession>& copy,
                                std::stop_token dropped) {
        // Either stop gives up: the program's end, or the session's database dropped.
        std::stop_source giveUp;
        const std::stop_callback onEnd(computation->stopToken(), [&] { giveUp.request_stop(); });
        const std::stop_callback onDrop(dropped, [&] { giveUp.request_stop(); });
        if (!computation->begin())
            return;
        try {
            promised->give(figuresOf(copy, path, locale, giveUp.get_token()));
        } catch (const std::exception& error) {
            if (!giveUp.stop_requested()) // given up: nothing to say
                qWarning("figures of %s: %s", qPrintable(path), error.what());
        }
    });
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
