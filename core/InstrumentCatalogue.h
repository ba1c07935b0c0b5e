#pragma once

#include <QString>
#include <array>
#include <optional>
#include <span>

namespace qrx {

/// The four market windows; each shows one group of six instruments.
enum class MarketKind { Cur, Indx, Nyse1, Nasdaq1 };

/// The market windows in the order of the main window's menus and toolbar buttons, which
/// every list of the four (the board's groups, the report's) follows.
inline constexpr std::array<MarketKind, 4> kMarketWindows{MarketKind::Cur, MarketKind::Indx,
                                                          MarketKind::Nyse1, MarketKind::Nasdaq1};

/// One instrument of the catalogue: from it the menus, the toolbars of the market
/// windows and the signal time labels are built.
struct Instrument {
    qint16 id;            ///< 1 to 24, the key of every table of the forecast file
    MarketKind window;    ///< the market window that shows it
    const char* menuName; ///< object name of the main menu item
    const char* menuCaption;
    char menuAccessKey;     ///< the menu item's access key: the first such letter of its caption
    int toolbarButton;      ///< 1-based button of the market window's own toolbar
    const char* toolbarTip; ///< that button's tooltip
    int toolbarPicture;     ///< picture number of that button
    const char* timeLabel;  ///< text put after the signal date, blanks included
};

/// The 24 instruments in id order (id 1 at index 0).
std::span<const Instrument> instruments();
/// The instrument of an id, or nothing when the id is outside 1 to 24.
std::optional<Instrument> instrumentById(int id);
/// The signal time label of an id (" Close " for an id outside the catalogue).
QString signalTimeLabel(int id);
/// The six instruments of a window, in the order of its menu.
std::array<Instrument, 6> menuInstruments(MarketKind window);
/// The instrument selected by a market window's toolbar button (1 to 6), or nothing.
std::optional<Instrument> toolbarInstrument(MarketKind window, int button);

/// The main window's menu of a market window: object name and caption.
struct GroupMenu {
    const char* name;
    const char* caption;
    char accessKey; ///< with Alt it opens the menu: the first such letter of the caption
};
GroupMenu groupMenu(MarketKind window);
/// The main toolbar's view button of a market window: 4, 6, 8 or 10.
int groupButton(MarketKind window);
/// The object name of a market window: "Cur", "Indx", "Nyse1" or "Nasdaq1".
QString marketObjectName(MarketKind window);

} // namespace qrx
