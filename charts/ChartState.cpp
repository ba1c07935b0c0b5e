/*
 * Keeps a chart's points and settings in memory and answers questions about them without drawing.
 * Writes go through set(), which sends the point count, current point, values and labels to their
 * own members and the rest to a map. Values and labels share one size and one current point, so
 * the count must be set before points are stored. Reads fall back to defaults for settings never
 * made.
 */
#include "charts/ChartState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qrx {

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// NaN stands for a gap, so Null, an invalid variant and text that is no number all end up the
// same; text such as "12.5" is stored as 12.5.
double toPointValue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return kGap;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : kGap;
}

} // namespace

void ChartState::set(ChartProperty property, const QVariant& value) {
    switch (property) {
    case ChartProperty::PointCount:
        setPointCount(value.toInt());
        break;
    case ChartProperty::CurrentPoint:
        // Not limited to the existing points: storing and reading check the range themselves.
        m_currentPoint = value.toInt();
        break;
    case ChartProperty::Value:
    case ChartProperty::Label:
        storeAtCurrentPoint(property, value);
        break;
    default:
        m_settings[property] = value;
        break;
    }
}

QVariant ChartState::get(ChartProperty property) const {
    const int index = m_currentPoint - 1;
    const bool onPoint = index >= 0 && index < pointCount();
    switch (property) {
    case ChartProperty::PointCount:
        return QVariant::fromValue(static_cast<qint16>(pointCount()));
    case ChartProperty::CurrentPoint:
        return m_currentPoint;
    case ChartProperty::Value:
        return onPoint && !std::isnan(m_values[index]) ? QVariant(m_values[index]) : QVariant();
    case ChartProperty::Label:
        return onPoint ? m_labels[index] : QString();
    default:
        return setting(property);
    }
}

ChartKind ChartState::kind() const {
    switch (intSetting(ChartProperty::Kind)) {
    case int(ChartKind::Bars):
        return ChartKind::Bars;
    case int(ChartKind::Area):
        return ChartKind::Area;
    default:
        return ChartKind::Line;
    }
}

// Looks only in the map, so PointCount, CurrentPoint, Value and Label come back invalid here;
// get() answers for those.
QVariant ChartState::setting(ChartProperty property) const {
    const auto found = m_settings.find(property);
    return found == m_settings.end() ? QVariant() : found->second;
}

int ChartState::intSetting(ChartProperty property) const {
    return setting(property).toInt();
}

int ChartState::nearestPoint(double position) const {
    // Both cases must leave before the clamp, which needs an upper bound of at least 1 and would
    // pass NaN on to the rounding. With 10 points, 0.2 gives 1, 3.5 gives 4 and 12.7 gives 10.
    if (pointCount() == 0 || std::isnan(position))
        return 0;
    const double clamped = std::clamp(position, 1.0, double(pointCount()));
    return static_cast<int>(std::lround(clamped));
}

QString ChartState::pointText(int point, const QLocale& locale) const {
    if (point < 1 || point > pointCount())
        return QString();
    const QString& label = m_labels[point - 1];
    const double value = m_values[point - 1];
    if (std::isnan(value))
        return label;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString number = plain.toString(value, 'f', 4);
    return label.isEmpty() ? number : label + QStringLiteral(": ") + number;
}

void ChartState::setPointCount(int count) {
    // Limiting the count keeps the 16-bit read-back from wrapping: 40000 becomes 32767. Points
    // that remain keep their contents, and added ones start as gaps with empty labels.
    const auto size = static_cast<size_t>(std::clamp(count, 0, kMaxPoints));
    m_values.resize(size, kGap);
    m_labels.resize(size);
}

void ChartState::storeAtCurrentPoint(ChartProperty property, const QVariant& value) {
    const int index = m_currentPoint - 1;
    if (index >= 0 && index < pointCount()) {
        if (property == ChartProperty::Value)
            m_values[index] = toPointValue(value);
        else
            m_labels[index] = value.toString();
    }
    // Advances even when the store was dropped as out of range; after the last of 5 points the
    // current point is 6.
    if (intSetting(ChartProperty::AutoInc) != 0)
        ++m_currentPoint;
}

int ChartState::wholeStep(ChartProperty property) const {
    const double spacing = setting(property).toDouble();
    if (!std::isfinite(spacing))
        return 1;
    // The upper limit comes first so that the result fits an int. A spacing of 2.67 gives 3, while
    // 0.47 or an unset one gives 1.
    return static_cast<int>(std::max(1.0, std::round(std::min(spacing, double(kMaxPoints)))));
}

} // namespace qrx
