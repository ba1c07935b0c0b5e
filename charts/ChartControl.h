#pragma once

#include "charts/ChartProperty.h"

#include <QDate>
#include <QVariant>
#include <QtGlobal>

namespace qrx {

/// The chart control as the chart routines drive it: every operation sets one numbered
/// setting, and a setting can be read back. Implemented by the widget `Graph` and by
/// `RecordingChart`, the double that tests use. All calls on the user-interface thread.
class ChartControl {
public:
    virtual ~ChartControl() = default;

    virtual void setProperty(ChartProperty property, const QVariant& value) = 0;
    /// The setting as it stands; PointCount reads back as a 16-bit count.
    virtual QVariant property(ChartProperty property) const = 0;

    /// The calendar date of the current point, given just before its label. No numbered
    /// setting: the control may use it to name the year, which the labels leave out.
    virtual void setPointDate(const QDate& date) { Q_UNUSED(date); }

    /// The number of points read back as the 16-bit count the routines loop over.
    qint16 pointCount() const {
        return static_cast<qint16>(property(ChartProperty::PointCount).toInt());
    }
};

} // namespace qrx
