#pragma once

#include "core/InstrumentCatalogue.h"

#include <QPoint>
#include <QString>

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
    /// Whether a right-button release over Frame3D5, Toolbar1 and the two grids acts;
    /// over the stop-level panels it acts in every window.
    bool rightButtonOnControls;
    /// Frame1's caption font: bold 6.75-point Small Fonts in Cur, else bold 8.25-point
    /// MS Sans Serif.
    bool smallFrameCaption;
};

const MarketWindowTraits& marketWindowTraits(MarketKind kind);

/// The controls of a market window that a mouse-up can concern.
enum class MarketControl { Frame3D5, Toolbar1, Panel3D8, TDBGridS1, TDBGridS2, Other };

/// What a mouse-up does: the right button (2) drags the stop-level frame, the toolbar or
/// a stop-level panel, and opens the grid menu over a grid, where the window handles it.
enum class RightButtonAction { None, Drag, GridMenu };
RightButtonAction rightButtonAction(const MarketWindowTraits& traits, MarketControl control,
                                    int button);

} // namespace qrx
