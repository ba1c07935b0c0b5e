#pragma once

#include "charts/StatisticChart.h"

class QWidget;

namespace qrx {

/// Shows "No Graph For This Data Set" in a modal message box with an OK button, no icon,
/// and the application's title "QUORAX"; returns when the user closes it.
void showNoGraphMessage(QWidget* parent);

/// The hooks a market window passes to chartStatistic: the message box above, and the
/// application-wide pointer of widgets/MousePointer.h.
StatisticChartHooks windowStatisticChartHooks(QWidget* parent);

} // namespace qrx
