#include "marketsession/MarketWindowTraits.h"

namespace qrx {

namespace {

constexpr std::array<const char*, kStatisticsColumnCount> kDataFields{
    "Date",      "Close",     "Sign",      "DailyProfit", "NetProfit", "TotalProfit",
    "TotalLoss", "ProfitPct", "TotalDeal", "HitRatio",    "DealRatio", "PosTrdRatio",
    "AvgProfit", "AvgLoss",   "MaxProfit", "MaxLoss"};

using Formats = std::array<QString, kStatisticsColumnCount>;

Formats currencyFormats() {
    const QString f = QStringLiteral("Fixed");
    const QString p = QStringLiteral("Percent");
    // TotalLoss has no format in the currency window: the grid shows the plain number.
    return {QStringLiteral("Short Date"),     f, f, f, f, f, QString(), p,
            QStringLiteral("General Number"), p, p, p, f, f, f,         f};
}

Formats indexFormats() {
    Formats formats = currencyFormats();
    formats[2] = QStringLiteral("Standard");
    formats[6] = QStringLiteral("Fixed");
    return formats;
}

Formats stockFormats() {
    Formats formats = indexFormats();
    for (int column : {1, 3, 4, 5, 6, 12, 13, 14, 15})
        formats[column] = QStringLiteral("###0.0000");
    return formats;
}

MarketWindowTraits makeSpec(MarketKind kind) {
    switch (kind) {
    case MarketKind::Cur:
        return {kind,
                QStringLiteral("Cur"),
                QStringLiteral("Currency "),
                {120, 120},
                {0, 120},
                {1320, 240},
                {600, 120},
                true,
                true,
                currencyFormats()};
    case MarketKind::Indx:
        return {kind,
                QStringLiteral("Indx"),
                QStringLiteral("Indices"),
                {120, 120},
                {0, 120},
                {1800, 240},
                {1080, 120},
                false,
                false,
                indexFormats()};
    case MarketKind::Nyse1:
        return {kind,
                QStringLiteral("Nyse1"),
                QStringLiteral("NYSE"),
                {0, 0},
                {0, 120},
                {1440, 240},
                {720, 120},
                true,
                false,
                stockFormats()};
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
            false,
            stockFormats()};
}

} // namespace

const std::array<const char*, kStatisticsColumnCount>& statisticsDataFields() {
    return kDataFields;
}

bool statisticsColumnLeftAligned(int column) {
    return column == 2;
}

const MarketWindowTraits& marketWindowTraits(MarketKind kind) {
    static const std::array<MarketWindowTraits, 4> specs{
        makeSpec(MarketKind::Cur), makeSpec(MarketKind::Indx), makeSpec(MarketKind::Nyse1),
        makeSpec(MarketKind::Nasdaq1)};
    return specs[static_cast<std::size_t>(kind)];
}

RightButtonAction rightButtonAction(const MarketWindowTraits& traits, MarketControl control,
                                    int button) {
    if (button != 2)
        return RightButtonAction::None;
    switch (control) {
    case MarketControl::Panel3D8:
        return RightButtonAction::Drag;
    case MarketControl::Frame3D5:
    case MarketControl::Toolbar1:
        return traits.rightButtonOnControls ? RightButtonAction::Drag : RightButtonAction::None;
    case MarketControl::TDBGridS1:
    case MarketControl::TDBGridS2:
        return traits.rightButtonOnControls ? RightButtonAction::GridMenu : RightButtonAction::None;
    case MarketControl::Other:
        break;
    }
    return RightButtonAction::None;
}

} // namespace qrx
