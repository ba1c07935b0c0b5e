#include "marketsession/SignalChanges.h"

#include "core/FixedPoint4.h"
#include "core/InstrumentCatalogue.h"
#include "marketsession/SignalBoardModel.h"
#include "signals/SignalPanel.h"

#include <QStringList>
#include <exception>
#include <map>

namespace qrx {

namespace {

/// Each instrument of a board by id: its figures, or nullptr where they couldn't be read.
std::map<qint16, const InstrumentFigures*> figuresById(const std::vector<BoardInstrument>& board) {
    std::map<qint16, const InstrumentFigures*> byId;
    for (const BoardInstrument& instrument : board)
        byId[instrument.figures.id] = instrument.failure.isEmpty() ? &instrument.figures : nullptr;
    return byId;
}

/// The stop level of the file before that the close now reached, as its lines read them.
StopReached stopReachedBy(const StopLevels& levels, double close) {
    FixedPoint4 at;
    try {
        at = FixedPoint4::fromDouble(close);
    } catch (const std::exception&) {
        return StopReached::None; // a close beyond any level reaches none that can be told
    }
    const FixedPoint4 profit = levels.profit.stop;
    if (levels.buy ? at >= profit : at <= profit)
        return StopReached::StopProfit;
    if (onlyStopProfit(levels))
        return StopReached::None;
    const FixedPoint4 loss = levels.loss.stop;
    if (levels.buy ? at <= loss : at >= loss)
        return StopReached::StopLoss;
    return StopReached::None;
}

SignalChange changeOf(qint16 id, const InstrumentFigures* before, const InstrumentFigures* after) {
    SignalChange change;
    change.id = id;
    change.before = before ? before->signal : std::nullopt;
    change.after = after ? after->signal : std::nullopt;
    if (change.before && change.after && before->track && after->track)
        change.newPeriod = after->track->since > before->track->since;
    else if (change.after && !change.before)
        change.newPeriod = true;
    // Only a close after the file before's newest row lies in the period its levels are for.
    if (change.before && before->levels && after && after->close &&
        after->newestDay > before->newestDay)
        change.stopReached = stopReachedBy(*before->levels, *after->close);
    return change;
}

bool changed(const SignalChange& change) {
    return change.before != change.after || change.newPeriod ||
           change.stopReached != StopReached::None;
}

QString stopText(StopReached stop) {
    switch (stop) {
    case StopReached::StopProfit:
        return QStringLiteral("stop profit reached");
    case StopReached::StopLoss:
        return QStringLiteral("stop loss reached");
    case StopReached::None:
        break;
    }
    return QString();
}

/// The instrument with its signal now, as the status bar lists it.
QString summaryItem(const SignalChange& change) {
    const QString name = changedInstrumentName(change.id);
    const QString stop = stopText(change.stopReached);
    const bool newSignal = change.before != change.after || change.newPeriod;
    if (!newSignal)
        return name + u' ' + stop;
    const QString now = change.after ? signalWord(*change.after) : QStringLiteral("no signal");
    return stop.isEmpty() ? name + u' ' + now : QStringLiteral("%1 %2 (%3)").arg(name, now, stop);
}

} // namespace

std::vector<SignalChange> compareBoards(const std::vector<BoardInstrument>& before,
                                        const std::vector<BoardInstrument>& after) {
    const auto beforeById = figuresById(before);
    const auto afterById = figuresById(after);
    // An instrument missing from a board has no rows there, as one without statistics.
    auto figuresIn = [](const std::map<qint16, const InstrumentFigures*>& byId, qint16 id,
                        bool& unread) -> const InstrumentFigures* {
        const auto found = byId.find(id);
        if (found == byId.end())
            return nullptr;
        unread = unread || !found->second;
        return found->second;
    };
    std::vector<SignalChange> changes;
    for (const Instrument& instrument : instruments()) {
        bool unread = false;
        const InstrumentFigures* was = figuresIn(beforeById, instrument.id, unread);
        const InstrumentFigures* now = figuresIn(afterById, instrument.id, unread);
        if (unread)
            continue;
        const SignalChange change = changeOf(instrument.id, was, now);
        if (changed(change))
            changes.push_back(change);
    }
    return changes;
}

std::vector<SignalChange> signalsNewOn(const std::vector<BoardInstrument>& board,
                                       const QDate& newestDate) {
    std::vector<SignalChange> marks;
    if (!newestDate.isValid())
        return marks;
    for (const Instrument& instrument : instruments())
        for (const BoardInstrument& entry : board) {
            const InstrumentFigures& figures = entry.figures;
            if (figures.id != instrument.id || !entry.failure.isEmpty() || !figures.signal ||
                !figures.track || figures.track->since != newestDate)
                continue;
            SignalChange mark;
            mark.id = figures.id;
            mark.after = figures.signal;
            mark.newPeriod = true;
            marks.push_back(mark);
        }
    return marks;
}

QString changedInstrumentName(qint16 id) {
    const auto instrument = instrumentById(id);
    return instrument ? QString::fromLatin1(instrument->toolbarTip) : QString::number(id);
}

QString changeText(const SignalChange& change) {
    QStringList parts;
    if (change.before && change.after) {
        if (*change.before != *change.after)
            parts << signalWord(*change.before) + QStringLiteral(" → ") + signalWord(*change.after);
        else if (change.newPeriod)
            parts << QStringLiteral("new %1 period").arg(signalWord(*change.after));
    } else if (change.after) {
        parts << QStringLiteral("new ") + signalWord(*change.after);
    } else if (change.before) {
        parts << signalWord(*change.before) + QStringLiteral(" → no signal");
    }
    if (change.stopReached != StopReached::None)
        parts << stopText(change.stopReached);
    return parts.join(QStringLiteral(", "));
}

QString changesCount(const std::vector<SignalChange>& changes) {
    if (changes.empty())
        return QStringLiteral("No signals changed");
    return changes.size() == 1 ? QStringLiteral("1 signal changed")
                               : QStringLiteral("%1 signals changed").arg(changes.size());
}

QString changesSentence(const std::vector<SignalChange>& changes) {
    if (changes.empty())
        return changesCount(changes) + u'.';
    QStringList items;
    for (const SignalChange& change : changes)
        items << summaryItem(change);
    return changesCount(changes) + QStringLiteral(": ") + items.join(QStringLiteral(", "));
}

QStringList changeLines(const std::vector<SignalChange>& changes) {
    QStringList lines;
    for (const SignalChange& change : changes)
        lines << changedInstrumentName(change.id) + QStringLiteral(": ") + changeText(change);
    return lines;
}

} // namespace qrx
