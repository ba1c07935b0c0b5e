#pragma once

namespace qrx {

/// The numbered settings of the chart control. The numbers are the control's own and are
/// what the chart routines pass; the names say what each setting does in our chart.
enum class ChartProperty {
    AutoInc = 1,        ///< 1: storing a value or label moves the current point on by one
    TitleFontSize = 4,  ///< point size of the title
    Palette = 6,        ///< series colours: 0 the standard palette, 2 the alternate one
    DrawMode = 7,       ///< 1 blanks the chart, 2 draws it from what was set so far
    Value = 16,         ///< value of the current point (Null leaves a gap)
    Title = 18,         ///< title text above the plot
    Kind = 19,          ///< 3 vertical bars, 6 line, 8 area
    LabelEvery = 23,    ///< spacing of the axis labels, in points
    GridStyle = 24,     ///< 0 no grid, 1 horizontal lines, 2 vertical, 3 both
    Label = 25,         ///< horizontal-axis label of the current point
    PointCount = 30,    ///< number of points; read back as a 16-bit count
    SeriesCount = 31,   ///< number of data series (the chart shows the first)
    LegendStyle = 33,   ///< 0 no legend, 1 a legend naming the series
    MarkerStyle = 34,   ///< 0 plain line, 1 a dot on every point
    CurrentPoint = 42,  ///< 1-based point that the next value or label goes to
    CurrentSeries = 43, ///< 1-based series that values go to
    TickEvery = 44,     ///< spacing of the tick marks, in points
    ThickLines = 45,    ///< 0 thin lines, 1 thick lines
    ZeroLine = 50,      ///< 0 none, 1 a line across the plot at value 0
};

/// Values of ChartProperty::Kind.
enum class ChartKind { Bars = 3, Line = 6, Area = 8 };

/// Values of ChartProperty::DrawMode.
enum class ChartDrawMode { Blank = 1, Draw = 2 };

} // namespace qrx
