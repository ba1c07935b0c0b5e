/*
 * Checks the rules that turn a statistics row's id, date, close and sign into the panel's captions
 * and colour, with no database or view. The sign gives the direction, which sets the BUY or SELL
 * word and the colour; the id gives the time label; the date gives the next signal's day.
 * signalPanelTexts brings these together, and the locale passed in shapes dates and numbers.
 */
#include "signals/SignalPanel.h"
#include "signals/SignalColour.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Only the first character counts, and its case matters: "Buy" is a buy, while "buy" and " B" are
// not. An empty sign is a SELL too, though its letter stays empty.
TEST(SignalPanel, OnlyACapitalBIsBuy) {
    EXPECT_EQ(signalDirection("B"), SignalDirection::Buy);
    EXPECT_EQ(signalDirection("Buy"), SignalDirection::Buy);
    for (const char* sign : {"", "b", "buy", "S", "s", " B", "X"})
        EXPECT_EQ(signalDirection(QString::fromLatin1(sign)), SignalDirection::Sell) << sign;
    EXPECT_EQ(signLetter("Buy"), "B");
    EXPECT_EQ(signLetter(""), "");
}

TEST(SignalPanel, NextSignalSkipsOnlySaturday) {
    struct Case {
        QDate signal;
        QDate next;
    };
    // The next signal is one day later, moved on to Monday if that is a Saturday: Friday the 18th
    // gives the 19th, so the 21st. Sunday is kept.
    const Case cases[] = {
        {QDate(1997, 7, 18), QDate(1997, 7, 21)}, // Friday -> Monday
        {QDate(1997, 7, 17), QDate(1997, 7, 18)}, // Thursday -> Friday
        {QDate(1997, 7, 19), QDate(1997, 7, 20)}, // Saturday -> Sunday
        {QDate(1997, 7, 20), QDate(1997, 7, 21)}, // Sunday -> Monday
        {QDate(1997, 12, 31), QDate(1998, 1, 1)}, // holidays are not known
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextSignalDate(c.signal), c.next) << c.signal.toString(Qt::ISODate).toStdString();
}

TEST(SignalPanel, CaptionsOfABuySignal) {
    const auto texts = signalPanelTexts(1, QDate(1997, 7, 18), 1.7234, "Buy", kEnglish);
    EXPECT_EQ(texts.signalCaption, "7/18/97  10AM EDT  Basic Signal: BUY 01.72");
    EXPECT_EQ(texts.nextSignalCaption, "NEXT BASIC Signal At: 7/21/97  10AM EDT ");
    EXPECT_EQ(texts.periodCaption, "SP/SL Current Period: 7/18/97  10AM EDT  7/21/97  10AM EDT ");
    // The number holds red in its lowest byte and blue in its third: 16711680 is 255 * 65536, pure
    // blue, and 255 alone is pure red.
    EXPECT_EQ(texts.captionColourValue, 16711680);
    EXPECT_EQ(signalCaptionColour(texts.direction), QColor(0, 0, 255));
    EXPECT_EQ(texts.signLetter, "B");
}

TEST(SignalPanel, LowerCaseSignIsARedSell) {
    const auto texts = signalPanelTexts(13, QDate(1997, 7, 17), 115.4, "b", kEnglish);
    EXPECT_EQ(texts.direction, SignalDirection::Sell);
    EXPECT_EQ(texts.signalCaption, "7/17/97  Close  Basic Signal: SELL 115.40");
    EXPECT_EQ(texts.captionColourValue, 255);
    EXPECT_EQ(signalCaptionColour(texts.direction), QColor(255, 0, 0));
}

TEST(SignalPanel, TimeLabelOfEachInstrumentGroup) {
    struct Case {
        int id;
        const char* label;
    };
    // The label follows the id alone. It carries a space at each end, so captions show two spaces
    // around it and the next-signal caption ends in one.
    const Case cases[] = {{1, " 10AM EDT "},  {2, " 10AM EDT "}, {3, " 10AM EDT "},
                          {12, " 10AM EDT "}, {4, " 16PM EDT "}, {5, " 16PM EDT "},
                          {6, " Close "},     {11, " Close "},   {13, " Close "},
                          {24, " Close "}};
    for (const auto& c : cases) {
        const auto texts = signalPanelTexts(c.id, QDate(1997, 7, 16), 2, "S", kEnglish);
        const QString label = QLatin1String(c.label);
        EXPECT_EQ(texts.signalCaption, "7/16/97 " + label + " Basic Signal: SELL 02.00") << c.id;
        EXPECT_EQ(texts.nextSignalCaption, "NEXT BASIC Signal At: 7/17/97 " + label) << c.id;
        EXPECT_EQ(texts.periodCaption,
                  "SP/SL Current Period: 7/16/97 " + label + " 7/17/97 " + label)
            << c.id;
    }
}

TEST(SignalPanel, CaptionUsesTheLocaleGiven) {
    // The date order and the decimal comma follow the locale; the words, the time label and the
    // leading zero do not change.
    const auto texts = signalPanelTexts(1, QDate(1997, 7, 18), 1.7234, "B", QLocale("de_DE"));
    EXPECT_EQ(texts.signalCaption, "18.07.97  10AM EDT  Basic Signal: BUY 01,72");
}

} // namespace
} // namespace qrx
