#include "widgets/LegacyFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QPalette>
#include <QWidget>
#include <mutex>

namespace qrx {

namespace {

// Nearest first: metric twins of the Windows fonts where installed, else DejaVu.
const QStringList kSansStandIns{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")};
const QStringList kSerifStandIns{QStringLiteral("Liberation Serif"),
                                 QStringLiteral("Times New Roman"), QStringLiteral("Times"),
                                 QStringLiteral("DejaVu Serif")};

bool isInstalled(const QString& family) {
    // Each question goes through fontconfig's alias matching, a millisecond apiece, and
    // every legacy font asks it again; the answer holds for the run.
    static std::mutex guard;
    static QHash<QString, bool> answers;
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = answers.constFind(family);
    if (known != answers.cend())
        return *known;
    const bool installed = QFontDatabase::hasFamily(family);
    answers.insert(family, installed);
    return installed;
}

/// The first installed stand-in for a legacy family that the system lacks: asking for it by
/// name spares Qt a search for the missing family first, and for families to fall back on.
QString standIn(const QString& family) {
    const QStringList& candidates =
        family == QLatin1String(kSerif) ? kSerifStandIns : kSansStandIns;
    for (const QString& candidate : candidates)
        if (isInstalled(candidate))
            return candidate;
    return family; // no stand-in either: Qt's own substitution decides
}

} // namespace

void registerLegacyFontSubstitutes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* family : {kSansSerif, kSmallFonts}) {
        if (!isInstalled(QLatin1String(family)))
            QFont::insertSubstitutions(QLatin1String(family), kSansStandIns);
    }
    if (!isInstalled(QLatin1String(kSerif)))
        QFont::insertSubstitutions(QLatin1String(kSerif), kSerifStandIns);
}

QFont legacyFont(const QString& family, double pointSize, bool bold) {
    const bool installed = isInstalled(family);
    QFont font(installed ? family : standIn(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    if (!installed)
        font.setStretch(QFont::SemiCondensed);
    return font;
}

void applyLegacyFont(QWidget* widget, const QString& family, double pointSize, bool bold,
                     const QColor& textColor) {
    widget->setFont(legacyFont(family, pointSize, bold));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, textColor);
    palette.setColor(QPalette::Text, textColor);
    palette.setColor(QPalette::ButtonText, textColor);
    widget->setPalette(palette);
}

void applyBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace qrx
