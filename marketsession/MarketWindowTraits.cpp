/*
 * Keeps what differs between the market windows as one constant record per kind, and decides from
 * such a record what a mouse-up on a control does. The records are built together on the first
 * lookup and handed out by reference, so they stay valid until the program ends. Window code looks
 * its record up once by kind and passes it back in for each mouse-up.
 */
#include "marketsession/MarketWindowTraits.h"

#include <array>

namespace qrx {

namespace {

MarketWindowTraits makeSpec(MarketKind kind) {
    switch (kind) {
    case MarketKind::Cur:
        // The values follow the member order of MarketWindowTraits. Four neighbours are all
        // QPoint, so two swapped places would still compile.
        return {kind,
                QStringLiteral("Cur"),
                QStringLiteral("Currency "),
                {120, 120},
                {0, 120},
                {1320, 240},
                {600, 120},
                true,
                true};
    case MarketKind::Indx:
        return {kind,
                QStringLiteral("Indx"),
                QStringLiteral("Indices"),
                {120, 120},
                {0, 120},
                {1800, 240},
                {1080, 120},
                false,
                false};
    case MarketKind::Nyse1:
        return {kind,
                QStringLiteral("Nyse1"),
                QStringLiteral("NYSE"),
                {0, 0},
                {0, 120},
                {1440, 240},
                {720, 120},
                true,
                false};
    case MarketKind::Nasdaq1:
        break;
    }
    return {MarketKind::Nasdaq1,
            QStringLiteral("Nasdaq1"),
            QStringLiteral("NASDAQ"),
            {120, 120},
            {0, 0},
            {1440, 240},
            {720, 120},
            true,
            false};
}

} // namespace

const MarketWindowTraits& marketWindowTraits(MarketKind kind) {
    static const std::array<MarketWindowTraits, 4> specs{
        makeSpec(MarketKind::Cur), makeSpec(MarketKind::Indx), makeSpec(MarketKind::Nyse1),
        makeSpec(MarketKind::Nasdaq1)};
    // The enumerator's number is the index, so the array must list the kinds in MarketKind's
    // order, and a new kind needs an entry there too.
    return specs[static_cast<std::size_t>(kind)];
}

RightButtonAction rightButtonAction(const MarketWindowTraits& traits, MarketControl control,
                                    Qt::MouseButton button) {
    if (button != Qt::RightButton)
        return RightButtonAction::None;
    switch (control) {
    case MarketControl::StopLevelPanel:
        return RightButtonAction::Drag;
    case MarketControl::StopLevelFrame:
    case MarketControl::Toolbar:
        // In Indx, where the flag is false, a right click on the toolbar gives None, while one on
        // a stop-level panel still gives Drag.
        return traits.rightButtonOnControls ? RightButtonAction::Drag : RightButtonAction::None;
    case MarketControl::StatisticsGrid:
    case MarketControl::AdviceGrid:
        return traits.rightButtonOnControls ? RightButtonAction::GridMenu : RightButtonAction::None;
    case MarketControl::Other:
        break;
    }
    return RightButtonAction::None;
}

} // namespace qrx
