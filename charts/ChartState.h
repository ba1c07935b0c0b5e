#pragma once

#include "charts/ChartProperty.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace qrx {

/// What the chart control holds: the points with their values and labels, the current
/// point, and every numbered setting. Setting a property changes only what that property
/// governs; nothing is ever reset behind the caller's back, so a setting such as the
/// palette stays as last set until the chart goes away. UI-free.
class ChartState {
public:
    /// The count reads back as 16 bits, so a chart holds at most this many points.
    static constexpr int kMaxPoints = 32767;

    void set(ChartProperty property, const QVariant& value);
    /// The setting as it stands; PointCount as a 16-bit count, Value and Label those of
    /// the current point.
    QVariant get(ChartProperty property) const;

    int pointCount() const { return static_cast<int>(m_values.size()); }
    int currentPoint() const { return m_currentPoint; }
    /// Values of points 1..pointCount() at indexes 0..; NaN where none or Null was stored.
    const std::vector<double>& values() const { return m_values; }
    const std::vector<QString>& labels() const { return m_labels; }

    ChartKind kind() const; ///< an unknown kind draws as a line
    QString title() const { return setting(ChartProperty::Title).toString(); }
    bool drawRequested() const {
        return intSetting(ChartProperty::DrawMode) == int(ChartDrawMode::Draw);
    }

    /// Label and tick spacing in whole points: the stored spacing rounded to the nearest,
    /// at least 1 (so a chart of fewer than 8 points labels every point).
    int labelStep() const { return wholeStep(ChartProperty::LabelEvery); }
    int tickStep() const { return wholeStep(ChartProperty::TickEvery); }

    /// A stored setting, or an invalid QVariant if it was never set.
    QVariant setting(ChartProperty property) const;
    /// A stored setting as an integer, 0 if it was never set.
    int intSetting(ChartProperty property) const;

    /// The point nearest to a horizontal position in points (point i sits at i), or 0
    /// when the chart has none.
    int nearestPoint(double position) const;
    /// "label: value" of a point for the pointer's tooltip; the label alone for a gap.
    QString pointText(int point, const QLocale& locale) const;

private:
    void setPointCount(int count);
    void storeAtCurrentPoint(ChartProperty property, const QVariant& value);
    int wholeStep(ChartProperty property) const;

    std::vector<double> m_values;
    std::vector<QString> m_labels;
    int m_currentPoint = 1;
    std::map<ChartProperty, QVariant> m_settings;
};

} // namespace qrx
