// The commands beside the program behave like command-line tools: --help and --version
// on standard output with status 0, a mistake on standard error with a non-zero status.

#include "ToolProcess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A command's plain name, used in the expected messages, and the path it is started from.
struct Tool {
    const char* name;
    const char* path;
};

// The order matters: the last test picks the query and report tools by index.
const Tool kTools[] = {
    {"qrx-demo", QRX_DEMO_COMMAND},
    {"qrx-query", QRX_QUERY_COMMAND},
    {"qrx-report", QRX_REPORT_COMMAND},
};

using qrxtest::ProcessResult;

// Gives every command here the same limit argument.
ProcessResult run(const QString& program, const QStringList& arguments) {
    return qrxtest::runTool(program, arguments, 30000);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        for (const char* option : {"--help", "-h"}) {
            const ProcessResult help = run(tool.path, {option});
            EXPECT_EQ(help.exitCode, 0);
            // Qt names the program as it was called, here with its folder.
            EXPECT_TRUE(help.out.contains(
                QRegularExpression(QStringLiteral("^Usage: \\S*/%1 ").arg(tool.name))))
                << help.out.toStdString();
            EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
            EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
        }
        const ProcessResult version = run(tool.path, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        // Compares the whole output, so an extra line or a missing line end fails too.
        EXPECT_EQ(version.out, QStringLiteral("%1 %2\n").arg(tool.name, QRX_VERSION));
        EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    }
}

TEST(CommandLine, MistakesGoToStandardErrorWithAFailingStatus) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        // An unknown option, no arguments at all, and an option left without its value. Each tool
        // must reject all three.
        for (const QStringList& arguments :
             {QStringList{"--no-such-option"}, QStringList{}, QStringList{"--output"}}) {
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const ProcessResult result = run(tool.path, arguments);
            EXPECT_GT(result.exitCode, 0);
            EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
            // Messages begin with the bare name, unlike the usage line, which shows the folder as
            // well.
            EXPECT_TRUE(result.err.startsWith(QStringLiteral("%1: ").arg(tool.name)))
                << result.err.toStdString();
        }
    }
}

// Only the tools are moved; the forecast file is a good one. The error must therefore name the
// reading program's path and must not blame the file.
TEST(CommandLine, AReadingProgramThatCannotStartIsNamedNotTheFile) {
    // The tools copied where no qrx-reader lies beside them.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString demo = folder.filePath(QStringLiteral("QRX.ntw"));
    // Written by the demo tool in its usual place. An ASSERT, since without this file the tools
    // below would fail for another reason.
    ASSERT_EQ(run(QRX_DEMO_COMMAND, {"--output", demo}).exitCode, 0);
    for (const Tool& tool : {kTools[1], kTools[2]}) {
        SCOPED_TRACE(tool.name);
        const QString copy = folder.filePath(QString::fromLatin1(tool.name));
        // QFile::copy keeps the permissions, so the copy can still be executed.
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(tool.path), copy));
        // The query tool needs a statement after the file; the report tool takes the file alone.
        const QStringList arguments =
            QString::fromLatin1(tool.name) == QLatin1String("qrx-query")
                ? QStringList{demo, QStringLiteral("select count(*) from stat")}
                : QStringList{demo};
        const ProcessResult result = run(copy, arguments);
        EXPECT_GT(result.exitCode, 0);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("could not start its reading program \"%1\"")
                                            .arg(folder.filePath(QStringLiteral("qrx-reader")))))
            << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(QLatin1String("damaged"))) << result.err.toStdString();
    }
}

} // namespace
