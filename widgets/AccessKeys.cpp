#include "widgets/AccessKeys.h"

namespace qrx {

QString textWithAccessKey(const QString& caption, QChar key) {
    QString text;
    text.reserve(caption.size() + 4);
    bool marked = key.isNull();
    for (const QChar c : caption) {
        if (c == QLatin1Char('&'))
            text += QLatin1Char('&');
        else if (!marked && c == key) {
            text += QLatin1Char('&');
            marked = true;
        }
        text += c;
    }
    return text;
}

} // namespace qrx
