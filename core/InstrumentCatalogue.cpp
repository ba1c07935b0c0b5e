#include "core/InstrumentCatalogue.h"

#include <algorithm>

namespace qrx {

namespace {

constexpr const char* kTenAm = " 10AM EDT ";
constexpr const char* kFourPm = " 16PM EDT ";
constexpr const char* kClose = " Close ";

using enum MarketKind;

constexpr std::array<Instrument, 24> kInstruments{{
    {1, Cur, "DEM", "US$-DM", 'D', 1, "US$-DEM", 1, kTenAm},
    {2, Cur, "JPY", "US$-JPY", 'J', 3, "US$-JPY", 3, kTenAm},
    {3, Cur, "GBP", "GBP-US$", 'G', 2, "GBP-US$", 2, kTenAm},
    {4, Cur, "NZD", "NZ$-US$", 'N', 4, "NZ$-US$", 4, kFourPm},
    {5, Cur, "AUD", "AU$-US$", 'A', 6, "AU$ - US$", 5, kFourPm},
    {6, Indx, "DAX", "DAX 40", 'D', 1, "DAX 40", 1, kClose},
    {7, Indx, "FTSE", "FTSE 100", 'F', 2, "FTSE 100", 2, kClose},
    {8, Indx, "SP500", "S&P 500", 'S', 3, "S&P 500", 3, kClose},
    {9, Indx, "NZ40", "NZ 40", 'N', 4, "NZ 40", 4, kClose},
    {10, Indx, "AEX", "AEX", 'A', 5, "AEX", 5, kClose},
    {11, Indx, "AORD", "ALL Ordinaries", 'O', 6, "All ORD", 6, kClose},
    {12, Cur, "CHF", "US$-CHF", 'C', 5, "US$-CHF", 6, kTenAm},
    {13, Nyse1, "mnuKO", "KO", 'K', 1, "Coca Cola", 1, kClose},
    {14, Nyse1, "mnuMO", "MO", 'M', 2, "Philip Morris", 2, kClose},
    {15, Nyse1, "mnuGE", "GE", 'G', 3, "General Electric", 3, kClose},
    {16, Nyse1, "mnuIBM", "IBM", 'I', 4, "IBM", 4, kClose},
    {17, Nyse1, "mnuXon", "XON", 'X', 5, "Exxon", 5, kClose},
    {18, Nyse1, "mnuWMT", "WMT", 'W', 6, "Wall Mart", 6, kClose},
    {19, Nasdaq1, "mnuORCL", "ORCL", 'O', 1, "Oracle", 1, kClose},
    {20, Nasdaq1, "mnuCOMS", "COMS", 'C', 2, "3 Coms", 2, kClose},
    {21, Nasdaq1, "mnuCSCO", "CSCO", 'S', 3, "Cisco", 3, kClose},
    {22, Nasdaq1, "mnuWCOM", "WCOM", 'W', 4, "World Com", 4, kClose},
    {23, Nasdaq1, "mnuINTC", "INTC", 'I', 5, "Intel Corp.", 5, kClose},
    {24, Nasdaq1, "mnuMSFT", "MSFT", 'M', 6, "Microsoft", 6, kClose},
}};

// Menu order differs from id order in the currency and index menus.
constexpr std::array<std::array<qint16, 6>, 4> kMenuOrder{{
    {1, 2, 3, 4, 12, 5},
    {8, 6, 7, 10, 11, 9},
    {13, 14, 15, 16, 17, 18},
    {19, 20, 21, 22, 23, 24},
}};

} // namespace

std::span<const Instrument> instruments() {
    return kInstruments;
}

std::optional<Instrument> instrumentById(int id) {
    if (id < 1 || id > static_cast<int>(kInstruments.size()))
        return std::nullopt;
    return kInstruments[id - 1];
}

QString signalTimeLabel(int id) {
    const auto instrument = instrumentById(id);
    return QString::fromLatin1(instrument ? instrument->timeLabel : kClose);
}

std::array<Instrument, 6> menuInstruments(MarketKind window) {
    std::array<Instrument, 6> result{};
    // Rows are picked by the enumerator's value, Cur being 0; an enumerator without a row of its
    // own would index past the table.
    const auto& order = kMenuOrder[static_cast<int>(window)];
    for (std::size_t i = 0; i < order.size(); ++i)
        result[i] = kInstruments[order[i] - 1];
    return result;
}

std::optional<Instrument> toolbarInstrument(MarketKind window, int button) {
    const auto found = std::find_if(kInstruments.begin(), kInstruments.end(), [&](const auto& i) {
        return i.window == window && i.toolbarButton == button;
    });
    if (found == kInstruments.end())
        return std::nullopt;
    return *found;
}

GroupMenu groupMenu(MarketKind window) {
    switch (window) {
    case Cur:
        return {"Currencies", "Currencies", 'C'};
    case Indx:
        return {"Indices", "Indices", 'I'};
    case Nyse1:
        return {"NYSE", "Stocks NYSE", 'N'};
    case Nasdaq1:
        return {"Nasdaq", "Stocks Nasdaq", 'a'};
    }
    return {"", "", 0};
}

int groupButton(MarketKind window) {
    // Group buttons are two apart: Cur is 0 and gives 4, Nasdaq1 is 3 and gives 10.
    return 4 + 2 * static_cast<int>(window);
}

QString marketObjectName(MarketKind window) {
    switch (window) {
    case Cur:
        return QStringLiteral("Cur");
    case Indx:
        return QStringLiteral("Indx");
    case Nyse1:
        return QStringLiteral("Nyse1");
    case Nasdaq1:
        return QStringLiteral("Nasdaq1");
    }
    return {};
}

} // namespace qrx
