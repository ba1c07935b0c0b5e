#include "widgets/WidestText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qrx {

namespace {

// Both 1,234.50 and 9,876.10 become 0,000.00 and so share one entry.
QString withDigitsAsZero(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    return text;
}

template <typename Metrics> bool digitsAlike(const Metrics& metrics) {
    const auto zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    return true;
}

template <typename Metrics>
auto widestAdvance(const Metrics& metrics, int count, const std::function<QString(int)>& textAt) {
    const bool tabular = digitsAlike(metrics);
    QSet<QString> shapes; // texts that may differ in width; the rest are copies of them
    for (int i = 0; i < count; ++i)
        shapes.insert(tabular ? withDigitsAsZero(textAt(i)) : textAt(i));
    decltype(metrics.horizontalAdvance(QString())) widest = 0;
    for (const QString& text : shapes)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

} // namespace

bool hasTabularDigits(const QFontMetrics& metrics) {
    return digitsAlike(metrics);
}

int widestTextPixels(const QFontMetrics& metrics, int count,
                     const std::function<QString(int)>& textAt) {
    return widestAdvance(metrics, count, textAt);
}

int widestTextPixels(const QFontMetricsF& metrics, int count,
                     const std::function<QString(int)>& textAt) {
    return int(std::ceil(widestAdvance(metrics, count, textAt)));
}

} // namespace qrx
