/*
 * Draws toolbar tiles in code: a rounded square in the market's colour, a yellow zigzag line and,
 * when the catalogue has an instrument for that picture, its short code on top.
 */
#include "market/MarketPictures.h"

#include <QPainter>

namespace qrx {

namespace {

QColor groupColour(MarketKind window) {
    switch (window) {
    case MarketKind::Cur:
        return QColor(0, 96, 0);
    case MarketKind::Indx:
        return QColor(0, 0, 128);
    case MarketKind::Nyse1:
        return QColor(128, 0, 0);
    case MarketKind::Nasdaq1:
        // Leaves the switch for the shared return below, which also gives a colour to values
        // outside the four cases.
        break;
    }
    return QColor(96, 0, 128);
}

// The short code of the instrument shown by a picture: its menu item's name without the
// "mnu" prefix (DEM, SP500, KO, MSFT).
QString tileText(const Instrument& instrument) {
    QString text = QString::fromLatin1(instrument.menuName);
    // "mnuSP500" becomes "SP500"; a name without the prefix keeps its case and is just cut to five
    // characters.
    if (text.startsWith(QLatin1String("mnu")))
        text = text.mid(3).toUpper();
    return text.left(5);
}

} // namespace

QPixmap instrumentPicture(MarketKind window, int number) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    const Instrument* shown = nullptr;
    for (const Instrument& instrument : instruments()) {
        // The last match wins; with no match the tile is drawn without text.
        if (instrument.window == window && instrument.toolbarPicture == number)
            shown = &instrument;
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(groupColour(window));
    // The half-pixel offset puts the one-pixel outline on whole pixels, from 1 to 2 at the left
    // edge.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);
    painter.setPen(Qt::yellow);
    painter.drawLine(QPointF(5, 24), QPointF(12, 19));
    painter.drawLine(QPointF(12, 19), QPointF(18, 22));
    painter.drawLine(QPointF(18, 22), QPointF(27, 12));
    if (shown) {
        QFont font = painter.font();
        font.setPixelSize(tileText(*shown).size() > 3 ? 8 : 10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(1, 2, 30, 14), Qt::AlignCenter, tileText(*shown));
    }
    return pixmap;
}

} // namespace qrx
