#pragma once

#include "core/InstrumentCatalogue.h"

#include <QPoint>
#include <QString>
#include <Qt>

namespace qrx {

/// What sets the four market windows apart; everything else is the same in all four,
/// except the statistics grid's number formats (core/StatisticsColumns.h). Places are in twips,
/// relative to the containing control.
struct MarketWindowTraits {
    MarketKind kind;
    QString objectName;
    QString caption;
    QPoint toolbarPos;
    QPoint outerPanelPos; ///< SSPanel1
    QPoint promptPos;     ///< Label1
    QPoint picturePos;    ///< Image1
    /// Whether a right-button release over the stop-level frame (`Frame3D5`), the toolbar
    /// (`Toolbar1`) and the two grids acts; over the stop-level panels it acts in every
    /// window.
    bool rightButtonOnControls;
    /// Frame1's caption font: bold 6.75-point Small Fonts in Cur, else bold 8.25-point
    /// MS Sans Serif.
    bool smallFrameCaption;
};

const MarketWindowTraits& marketWindowTraits(MarketKind kind);

/// The controls of a market window that a mouse-up can concern: the stop-level frame
/// (`Frame3D5`), the toolbar (`Toolbar1`), a stop-level panel (`Panel3D8_0` to `_3`), the
/// statistics grid (`TDBGridS1`) and the advice grid (`TDBGridS2`).
enum class MarketControl {
    StopLevelFrame,
    Toolbar,
    StopLevelPanel,
    StatisticsGrid,
    AdviceGrid,
    Other
};

/// What a mouse-up does: the right button drags the stop-level frame, the toolbar or
/// a stop-level panel, and opens the grid menu over a grid, where the window handles it.
enum class RightButtonAction { None, Drag, GridMenu };
RightButtonAction rightButtonAction(const MarketWindowTraits& traits, MarketControl control,
                                    Qt::MouseButton button);

} // namespace qrx
