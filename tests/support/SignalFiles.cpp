#include "SignalFiles.h"

using forecastwriter::ForecastFixture;

ForecastFixture signalFile(QDate first, const std::string& defaultSigns,
                           const std::map<int, std::string>& signsById) {
    ForecastFixture fixture;
    fixture.addAllNames();
    for (int id = 1; id <= 24; ++id) {
        const auto given = signsById.find(id);
        const std::string& signs = given == signsById.end() ? defaultSigns : given->second;
        for (std::size_t day = 0; day < signs.size(); ++day) {
            auto& row = fixture.addStat(id, first.addDays(qint64(day)), 1.5 + 0.01 * double(day),
                                        std::string(1, signs[day]));
            row.netProfit = 0.01 * double(day + 1);
        }
        fixture.addAdvice(id, "Hold", 1);
    }
    return fixture;
}

ForecastFixture threeTurnsBefore(QDate first) {
    return signalFile(first, "BB", {{13, "SS"}, {24, "SS"}});
}

ForecastFixture threeTurnsAfter(QDate first) {
    return signalFile(first, "BBB", {{6, "BBS"}, {13, "SSB"}, {24, "SSB"}});
}
