#pragma once

#include <QString>
#include <functional>

class QFontMetrics;

namespace qrx {

/// The width in pixels of the widest of `count` texts in a font: what a grid column needs
/// to show every cell whole. In a font whose digits are all equally wide, texts that
/// differ only in their digits are shaped once, so that a column of thousands of numbers
/// costs a handful of shapings.
/// Whether every digit of the font takes the same advance, as tabular figures do: then
/// texts that differ only in their digits are equally wide.
bool hasTabularDigits(const QFontMetrics& metrics);

int widestTextPixels(const QFontMetrics& metrics, int count,
                     const std::function<QString(int)>& textAt);

} // namespace qrx
