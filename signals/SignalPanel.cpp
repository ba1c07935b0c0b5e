#include "signals/SignalPanel.h"

#include "core/InstrumentCatalogue.h"
#include "core/TextFormats.h"

namespace qrx {

namespace {
constexpr int kBlue = 16711680; // &H00FF0000&
constexpr int kRed = 255;       // &H000000FF&
} // namespace

SignalDirection signalDirection(const QString& sign) {
    return sign.startsWith(QLatin1Char('B'), Qt::CaseSensitive) ? SignalDirection::Buy
                                                                : SignalDirection::Sell;
}

QString signalWord(SignalDirection direction) {
    return direction == SignalDirection::Buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

QString signLetter(const QString& sign) {
    return sign.left(1);
}

QDate nextSignalDate(QDate signalDate) {
    // Friday 7/18/97 plus one day is a Saturday, so two more days give Monday 7/21/97. An invalid
    // date stays invalid.
    QDate next = signalDate.addDays(1);
    if (next.dayOfWeek() == Qt::Saturday)
        next = next.addDays(2);
    return next;
}

int signalCaptionColourValue(SignalDirection direction) {
    return direction == SignalDirection::Buy ? kBlue : kRed;
}

QString signalCaption(QDate signalDate, const QString& timeLabel, SignalDirection direction,
                      double close, const QLocale& locale) {
    return shortDateText(signalDate, locale) + QLatin1Char(' ') + timeLabel +
           QStringLiteral(" Basic Signal: ") + signalWord(direction) + QLatin1Char(' ') +
           formatTwoDecimalsPadded(close, locale);
}

QString nextSignalCaption(QDate nextDate, const QString& timeLabel, const QLocale& locale) {
    return QStringLiteral("NEXT BASIC Signal At: ") + shortDateText(nextDate, locale) +
           QLatin1Char(' ') + timeLabel;
}

QString periodCaption(QDate signalDate, QDate nextDate, const QString& timeLabel,
                      const QLocale& locale) {
    return QStringLiteral("SP/SL Current Period: ") + shortDateText(signalDate, locale) +
           QLatin1Char(' ') + timeLabel + QLatin1Char(' ') + shortDateText(nextDate, locale) +
           QLatin1Char(' ') + timeLabel;
}

SignalPanelTexts signalPanelTexts(int instrumentId, QDate signalDate, double close,
                                  const QString& sign, const QLocale& locale) {
    const QString timeLabel = signalTimeLabel(instrumentId);
    SignalPanelTexts texts;
    // The direction and the next date are read back from texts by the lines below, so they must be
    // filled in first.
    texts.direction = signalDirection(sign);
    texts.captionColourValue = signalCaptionColourValue(texts.direction);
    texts.nextSignalDate = nextSignalDate(signalDate);
    texts.signalCaption = signalCaption(signalDate, timeLabel, texts.direction, close, locale);
    texts.nextSignalCaption = nextSignalCaption(texts.nextSignalDate, timeLabel, locale);
    texts.periodCaption = periodCaption(signalDate, texts.nextSignalDate, timeLabel, locale);
    // Taken from the raw sign, not from the direction: "b" counts as SELL but is passed on as "b".
    texts.signLetter = signLetter(sign);
    return texts;
}

} // namespace qrx
