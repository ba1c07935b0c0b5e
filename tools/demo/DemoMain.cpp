// qrx-demo: writes a demo forecast file.
//
//   qrx-demo --output PATH [--seed N] [--today YYYY-MM-DD] [--days-old N | --future]
//            [--version TEXT] [--large | --rows N]

#include "tools/demo/DemoForecast.h"

#include <QDate>
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: qrx-demo --output PATH [--seed N] [--today YYYY-MM-DD] [--days-old N | --future]\n"
    "                [--version TEXT] [--large | --rows N]\n"
    "  --output PATH     the forecast file to write (required)\n"
    "  --seed N          seed of the simulated record (default 1)\n"
    "  --today DATE      the day taken as today (default: the system date)\n"
    "  --days-old N      the newest row lies N days before today\n"
    "  --future          the newest row is dated tomorrow\n"
    "  --version TEXT    VerNo of the Version table (default 1.000)\n"
    "  --large           ten years of history instead of three\n"
    "  --rows N          exactly N rows per instrument (small files for tests)\n";

// A mistake on the command line: the message is followed by the usage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::string output;
    forecastwriter::DemoOptions demo;
    QDate today = QDate::currentDate();
    int daysOld = 0;
    bool future = false;
    bool help = false;
};

template <typename T> T parseNumber(std::string_view text, const std::string& option) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError(option + " needs a whole number, not \"" + std::string(text) + "\"");
    return value;
}

Arguments parseArguments(int argc, char* argv[]) {
    Arguments args;
    bool daysOldGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError(option + " needs a value");
            return argv[++i];
        };
        if (option == "--output") {
            args.output = value();
        } else if (option == "--seed") {
            args.demo.seed = parseNumber<std::uint64_t>(value(), option);
        } else if (option == "--today") {
            const std::string text = value();
            args.today = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
            if (!args.today.isValid())
                throw UsageError("--today needs a date as YYYY-MM-DD, not \"" + text + "\"");
        } else if (option == "--days-old") {
            args.daysOld = parseNumber<int>(value(), option);
            if (args.daysOld < 0)
                throw UsageError("--days-old can't be negative");
            daysOldGiven = true;
        } else if (option == "--future") {
            args.future = true;
        } else if (option == "--version") {
            args.demo.verNo = value();
        } else if (option == "--large") {
            args.demo.years = 10;
        } else if (option == "--rows") {
            args.demo.tradingDays = parseNumber<int>(value(), option);
            if (args.demo.tradingDays < 1)
                throw UsageError("--rows needs at least 1");
        } else if (option == "--help" || option == "-h") {
            args.help = true;
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    if (args.help)
        return args;
    if (args.output.empty())
        throw UsageError("--output PATH is required");
    if (args.future && daysOldGiven)
        throw UsageError("--future and --days-old exclude each other");
    args.demo.newest = args.future ? args.today.addDays(1) : args.today.addDays(-args.daysOld);
    return args;
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        const Arguments args = parseArguments(argc, argv);
        if (args.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        forecastwriter::writeForecast(QString::fromStdString(args.output),
                                      forecastwriter::generateDemo(args.demo));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrx-demo: %s\n", error.what());
        if (dynamic_cast<const UsageError*>(&error))
            std::fputs(kUsage, stderr);
        return 1;
    }
}
