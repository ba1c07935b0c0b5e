#pragma once

#include <QStringList>

class QWidget;

/// Every text under `root` (the widget itself included) that doesn't fit its box: labels,
/// buttons, tool buttons, group box titles, status bar panels, menu bar and menu items,
/// grid headers, and grid cells that the view would elide. Hidden widgets are skipped.
/// Each entry names the widget's path of object names, the text and the two widths.
QStringList cutTexts(QWidget* root);
