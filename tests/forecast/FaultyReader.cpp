// qrx-faulty-reader MODE [the reader's arguments...]: a stand-in for qrx-reader that
// misbehaves as MODE says, so that tests see what the program makes of a reading process
// that crashes, hangs or garbles its stream.
//   segfault   dies by SIGSEGV (the default action, not a sanitizer's report)
//   abort      dies by SIGABRT
//   forbidden  dies by SIGSYS, as the lock-down ends a reader that makes a forbidden call
//   cpu        takes the limit of processor time that the real reader sets itself
//              (--cpu-seconds) and spins until the kernel stops it
//   xcpu       raises SIGXCPU itself, as a reader taken over could, in no time
//   hang       never answers
//   garbled    sends a record no writer writes
//   cut        sends the start of a table and a row, then ends with status 0
//   status     sends a whole snapshot, then ends with status 1
//   trailing   sends a whole snapshot with a byte after its end
//   memory     ends as a reader that ran out of the memory it may use
//   lockdown   ends as a reader that could not lock itself down
//   error      reports the reading failed: "The database file x is bad."
//   whole      sends a whole snapshot of one table of one row and ends with status 0
//   rest-hangs READER [arguments...]
//              becomes READER for the start-up's request (--describe-others) and never
//              answers any other: a reading of the rest held up
//   late MS READER [arguments...]
//              waits MS milliseconds, then becomes READER with the arguments: a sound
//              reading process that is slow to answer

#include "forecast/SnapshotStream.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace qrx;

namespace {

void beginTableWithARow(SnapshotStreamWriter& writer) {
    writer.setJetVersion(3);
    writer.beginTable({QStringLiteral("t"), {{QStringLiteral("a"), Value::Kind::Integer}}, {}, {}});
    writer.addRow(std::vector<Value>{Value::integer(1)});
}

/// The value of `--cpu-seconds` among the arguments, or 1.
rlim_t cpuSecondsAsked(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--cpu-seconds"))
            return rlim_t(std::atoi(argv[i + 1]));
    return 1;
}

bool asksToDescribeOthers(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--describe-others"))
            return true;
    return false;
}

void writeWhole(SnapshotStreamWriter& writer) {
    beginTableWithARow(writer);
    writer.endTable();
    writer.done();
    writer.flush();
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    SnapshotStreamWriter writer(writeToStandardOutput);
    if (!std::strcmp(mode, "segfault")) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    } else if (!std::strcmp(mode, "abort")) {
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
    } else if (!std::strcmp(mode, "forbidden")) {
        std::signal(SIGSYS, SIG_DFL);
        std::raise(SIGSYS);
    } else if (!std::strcmp(mode, "cpu")) {
        const rlim_t seconds = cpuSecondsAsked(argc, argv);
        const rlimit limit{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &limit);
        volatile unsigned long spins = 0;
        for (;;)
            spins = spins + 1U;
    } else if (!std::strcmp(mode, "xcpu")) {
        std::signal(SIGXCPU, SIG_DFL);
        std::raise(SIGXCPU);
    } else if (!std::strcmp(mode, "rest-hangs") && argc > 2) {
        if (asksToDescribeOthers(argc, argv)) {
            ::execv(argv[2], argv + 2);
            std::perror("qrx-faulty-reader: rest-hangs");
            return 2;
        }
        for (;;)
            ::pause();
    } else if (!std::strcmp(mode, "hang")) {
        for (;;)
            ::pause();
    } else if (!std::strcmp(mode, "garbled")) {
        beginTableWithARow(writer);
        writer.flush();
        writeToStandardOutput("?garbage", 8);
        return 0;
    } else if (!std::strcmp(mode, "cut")) {
        beginTableWithARow(writer);
        writer.flush();
        return 0;
    } else if (!std::strcmp(mode, "status")) {
        writeWhole(writer);
        return 1;
    } else if (!std::strcmp(mode, "trailing")) {
        writeWhole(writer);
        writeToStandardOutput("Z", 1);
        return 0;
    } else if (!std::strcmp(mode, "memory")) {
        return kReaderOutOfMemoryStatus;
    } else if (!std::strcmp(mode, "lockdown")) {
        return kReaderLockDownStatus;
    } else if (!std::strcmp(mode, "error")) {
        beginTableWithARow(writer);
        writer.error(QStringLiteral("The database file x is bad."));
        writer.flush();
        return 0;
    } else if (!std::strcmp(mode, "whole")) {
        writeWhole(writer);
        return 0;
    } else if (!std::strcmp(mode, "late") && argc > 3) {
        ::usleep(useconds_t(std::atoi(argv[2])) * 1000);
        ::execv(argv[3], argv + 3);
        std::perror("qrx-faulty-reader: late");
        return 2;
    }
    std::fprintf(stderr, "qrx-faulty-reader: unknown mode \"%s\"\n", mode);
    return 2;
}
