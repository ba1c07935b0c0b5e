// The reading process's answer as a reader taken over by a crafted file would send it,
// through the real pipe: each crafted answer is refused (or taken) within the bound that
// forecast/SnapshotStream.h states and within a few seconds. The answers and the measure
// are qrx-bench-stream's: each case runs in a process of its own, whose peak resident
// memory is what the opening built.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string_view>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // its shadow memory and quarantine make peaks meaningless
#else
constexpr bool kSanitized = false;
#endif

/// Each case's end: within this, even in the sanitizer pass (about 0.1 to 0.3 s as built).
constexpr long long kCaseLimitMs = 10000;

struct Measure {
    long long peakKiB = -1;
    long long ms = -1;
    long long boundKiB = -1;
    long long fileKiB = -1;
    QString outcome;
};

Measure measure(const char* name) {
    QTemporaryDir folder;
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(QStringLiteral(QRX_BENCH_STREAM),
                {QStringLiteral("--measure"), QString::fromLatin1(name), folder.path()});
    EXPECT_TRUE(bench.waitForFinished(60000)) << name;
    EXPECT_EQ(bench.exitCode(), 0) << name;
    const QString line = QString::fromUtf8(bench.readAllStandardOutput()).trimmed();
    Measure m;
    const qsizetype outcome = line.indexOf(QLatin1String("outcome="));
    m.outcome = outcome < 0 ? QString() : line.mid(outcome + 8);
    for (const QString& part : line.left(outcome).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const long long value = part.section(QLatin1Char('='), 1).toLongLong();
        if (key == QLatin1String("peak_kib"))
            m.peakKiB = value;
        else if (key == QLatin1String("ms"))
            m.ms = value;
        else if (key == QLatin1String("bound_kib"))
            m.boundKiB = value;
        else if (key == QLatin1String("file_kib"))
            m.fileKiB = value;
    }
    return m;
}

TEST(CraftedStreams, EachIsRefusedWithinTheStatedBoundAndTime) {
    struct Case {
        const char* name;
        const char* outcome;
    };
    const Case cases[] = {
        {"many-greatest", "two greatest values name one column"},
        {"huge-message", "refused: xxxx"}, // the reader's message, cut: the rest skipped
        {"described-tables", "more memory than a file of its size needs"},
        {"read-tables", "more memory than a file of its size needs"},
        {"wide-tables", "more memory than a file of its size needs"},
        {"two-streams", "more memory than a file of its size needs"}, // one budget for both
        {"short-texts", "more memory than a file of its size needs"},
        {"deep-mix", "more memory than a file of its size needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Measure m = measure(c.name);
        EXPECT_TRUE(m.outcome.contains(QLatin1String(c.outcome))) << m.outcome.toStdString();
        EXPECT_GE(m.ms, 0);
        EXPECT_LE(m.ms, kCaseLimitMs);
        if (c.name == std::string_view("huge-message"))
            EXPECT_LE(m.outcome.size(), 8 + 1000);
        // What the opening built, beside the copy of the file it holds.
        if (!kSanitized)
            EXPECT_LE(m.peakKiB, m.boundKiB + m.fileKiB);
    }
}

} // namespace
