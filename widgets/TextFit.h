#pragma once

class QGroupBox;
class QLabel;
class QWidget;

namespace qrx {

/// The windows are laid out in fixed places for fonts that the system may lack. These
/// keep every text whole with the fonts at hand: they grow the boxes, never shrink a font.

/// The factor (1 or more) by which the places and sizes of a window laid out in fixed
/// places must grow so that each label, button and group box title in it shows whole.
double textOverflow(QWidget* window);

/// Grows a window laid out in fixed places, with every place and size in it, by the
/// factor its texts need; a window whose texts fit stays as it is. Widgets inside a
/// layout are left to their layout.
void growToFitTexts(QWidget* window);

/// Widens a group box laid out in fixed places to its title where the title doesn't fit,
/// to the right, and each enclosing box likewise as far as it must. A shorter title later
/// gives the box its first width back.
void widenToFitTitle(QGroupBox* box);

/// Widens a one-line label to its text where the text doesn't fit, about its centre.
void widenToFit(QLabel* label);

} // namespace qrx
