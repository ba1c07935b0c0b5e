// The widest-text measure that sizes the grid columns finds the same width as shaping
// every text, in every font the program may get, on texts whose shaping differs from the
// sum of their characters (kerned pairs, combining marks, Cyrillic, long lines).
#include "widgets/WidestText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>
#include <algorithm>
#include <cmath>

class WidestTextTest : public QObject {
    Q_OBJECT
private slots:
    void findsTheWidestShapedText_data();
    void findsTheWidestShapedText();
    void noTextsAreZeroWide();
};

void WidestTextTest::findsTheWidestShapedText_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("texts");
    const QStringList kerned{QStringLiteral("AVAVAV"), QStringLiteral("AAAAAA"),
                             QStringLiteral("To Ta"), QStringLiteral("WWWW")};
    const QStringList numbers{QStringLiteral("1111.1111"),  QStringLiteral("-0.5000"),
                              QStringLiteral("8888.8888"),  QStringLiteral("12/09/2024"),
                              QStringLiteral("9 Dec 2024"), QStringLiteral("0.15000000000000002")};
    const QStringList other{QStringLiteral("e\u0301e\u0301e\u0301"), QStringLiteral("Долгосрочный"),
                            QStringLiteral("Sell again above 1.2345 if the close falls"), QString(),
                            QStringLiteral("i")};
    for (const QString& family :
         {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}) {
        QTest::newRow(qPrintable(family + " kerned")) << family << kerned;
        QTest::newRow(qPrintable(family + " numbers")) << family << numbers;
        QTest::newRow(qPrintable(family + " other")) << family << other;
    }
}

void WidestTextTest::findsTheWidestShapedText() {
    QFETCH(QString, family);
    QFETCH(QStringList, texts);
    for (const bool bold : {false, true}) {
        QFont font(family, 9);
        font.setBold(bold);
        const QFontMetrics metrics(font);
        int expected = 0;
        for (const QString& text : texts)
            expected = std::max(expected, metrics.horizontalAdvance(text));
        QCOMPARE(qrx::widestTextPixels(metrics, int(texts.size()), [&](int i) { return texts[i]; }),
                 expected);
    }
    // Unhinted, as on a scaled screen, advances fall between pixels: the exact widest is
    // rounded up, never down, so that no cell of it is elided.
    QFont unhinted(family);
    unhinted.setPointSizeF(9.3);
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF exact(unhinted);
    qreal widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, exact.horizontalAdvance(text));
    QCOMPARE(qrx::widestTextPixels(exact, int(texts.size()), [&](int i) { return texts[i]; }),
             int(std::ceil(widest)));
}

void WidestTextTest::noTextsAreZeroWide() {
    const QFontMetrics metrics(QGuiApplication::font());
    QCOMPARE(qrx::widestTextPixels(metrics, 0, [](int) { return QStringLiteral("x"); }), 0);
}

QTEST_MAIN(WidestTextTest)
#include "WidestTextTest.moc"
