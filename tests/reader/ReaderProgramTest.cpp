// The reading program itself: once locked down it ends at anything but reading its input
// and writing its answer, and it refuses a command line it does not know.
#include "forecast/IsolatedReader.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace qrx;

namespace {

// A sanitized reader lets its leak check open files read-only (reader/Sandbox.cpp).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

/// Runs the reading program with the arguments and no input; its wait status, or -1.
int runReader(const QStringList& arguments) {
    std::vector<QByteArray> command{QFile::encodeName(readerExecutable())};
    for (const QString& argument : arguments)
        command.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (started != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return status;
}

} // namespace

TEST(ReaderProgram, OnceLockedDownTheReaderEndsAtAnyForbiddenAttempt) {
    for (const char* attempt : {"open", "create", "socket", "process", "exec", "signal"}) {
        // A sanitized reader lets its leak check open files read-only (reader/Sandbox.cpp).
        if (kSanitized && !std::strcmp(attempt, "open"))
            continue;
        const int status =
            runReader({QStringLiteral("--self-test-sandbox=") + QString::fromUtf8(attempt)});
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
            << attempt << ": wait status " << status;
    }
    // Memory is never made executable: the request fails, the reader goes on.
    const int status = runReader({QStringLiteral("--self-test-sandbox=exec-memory")});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST(ReaderProgram, TheReaderRefusesArgumentsItDoesNotKnow) {
    QProcess reader;
    reader.start(readerExecutable(), {QStringLiteral("--tables")});
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitCode(), 2);
    EXPECT_TRUE(reader.readAllStandardError().contains("--tables needs a value"));
}
