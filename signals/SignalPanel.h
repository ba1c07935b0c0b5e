#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace qrx {

/// The network's basic signal on the newest statistics row.
enum class SignalDirection { Buy, Sell };

/// BUY only when the first character is a capital "B"; anything else, an empty text,
/// a lower-case b and an "S" alike, is SELL.
SignalDirection signalDirection(const QString& sign);

/// The signal as every window and report writes it: "BUY" or "SELL".
QString signalWord(SignalDirection direction);

/// The first character of a Sign text, or an empty text: what the stop levels receive.
QString signLetter(const QString& sign);

/// The day after the signal date, skipping to Monday when that day is a Saturday. No
/// other day is skipped: a Saturday signal gives Sunday; holidays are not known.
QDate nextSignalDate(QDate signalDate);

/// The caption colour as a Windows colour value (0x00BBGGRR): 16711680, pure blue,
/// for BUY and 255, pure red, for SELL. signals/SignalColour.h gives it as a QColor.
int signalCaptionColourValue(SignalDirection direction);

// Captions of the signal panel. Plain concatenations: the time label carries its own
// blanks (" 10AM EDT "), so it stands with two blanks on each side where text follows.
// Dates are in the locale's short date form, the close in "#00.00".

/// "7/18/97  10AM EDT  Basic Signal: BUY 01.72"
QString signalCaption(QDate signalDate, const QString& timeLabel, SignalDirection direction,
                      double close, const QLocale& locale);
/// "NEXT BASIC Signal At: 7/21/97  10AM EDT "
QString nextSignalCaption(QDate nextDate, const QString& timeLabel, const QLocale& locale);
/// "SP/SL Current Period: 7/18/97  10AM EDT  7/21/97  10AM EDT "
QString periodCaption(QDate signalDate, QDate nextDate, const QString& timeLabel,
                      const QLocale& locale);

/// Everything the signal panel writes for one instrument's newest row.
struct SignalPanelTexts {
    SignalDirection direction = SignalDirection::Sell;
    int captionColourValue = 0; ///< Windows colour value, see signalCaptionColourValue
    QDate nextSignalDate;
    QString signalCaption;
    QString nextSignalCaption;
    QString periodCaption;
    QString signLetter; ///< for the stop levels
};

/// The panel texts of an instrument (its time label from the instrument catalogue) for
/// its newest row's Date (time of day ignored), Close and Sign.
SignalPanelTexts signalPanelTexts(int instrumentId, QDate signalDate, double close,
                                  const QString& sign, const QLocale& locale);

} // namespace qrx
