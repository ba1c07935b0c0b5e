/*
 * Reads the widget's logical resolution anew at each call, so results hold only for that
 * resolution: 1500 twips give 100 pixels at 96 dpi and 125 at 120 dpi. Points, sizes and
 * rectangles are built from twipsX and twipsY.
 */
#include "widgets/Twips.h"

#include <QWidget>

namespace qrx {

int twipsX(const QWidget* widget, int twips) {
    return twipsToPixels(twips, widget->logicalDpiX());
}

int twipsY(const QWidget* widget, int twips) {
    return twipsToPixels(twips, widget->logicalDpiY());
}

QPoint twipsPoint(const QWidget* widget, int left, int top) {
    return {twipsX(widget, left), twipsY(widget, top)};
}

QSize twipsSize(const QWidget* widget, int width, int height) {
    return {twipsX(widget, width), twipsY(widget, height)};
}

QRect twipsRect(const QWidget* widget, int left, int top, int width, int height) {
    return {twipsPoint(widget, left, top), twipsSize(widget, width, height)};
}

} // namespace qrx
