// qrx-fuzz-forecast: libFuzzer target. The input bytes are a forecast file; it goes the
// way a file goes through the program without windows: the session's four tables and
// the names index, the version and date checks, then for every instrument the market
// window's statistics and advice queries, the signal panel with its stop levels and the
// statistic chart's column query. Anything but a DbError is a finding.
//
//   qrx-fuzz-forecast -max_len=200000 -timeout=10 -rss_limit_mb=2048 \
//       -dict=tools/fuzz/forecast.dict CORPUS_DIR tools/fuzz/corpus

#include "core/DbError.h"
#include "forecast/ReadingPlace.h"
#include "tools/fuzz/ForecastWalk.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString g_folder;
QString g_path;
long g_runs = 0;

/// Writes the input as the forecast file. Every run gets its own modification time, so
/// the shared-database cache, which knows a file by its stamp, never hands out the
/// previous input's tables.
bool writeInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray name = QFile::encodeName(g_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ++g_runs;
    const timespec times[2] = {{g_runs, 0}, {g_runs, 0}};
    ::futimens(fd, times);
    ::close(fd);
    return done == size;
}

void removeInput() {
    ::unlink(QFile::encodeName(g_path).constData());
    ::rmdir(QFile::encodeName(g_folder).constData());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libmdb's faults must reach the fuzzer, so it runs in this process here.
    if (!std::getenv("QRX_FUZZ_CHILD_PROCESS"))
        qrx::setJetReadMode(qrx::JetReadMode::InProcess);
    char pattern[] = "/tmp/qrx-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_folder = QString::fromLocal8Bit(pattern);
    g_path = g_folder + QStringLiteral("/QRX.ntw");
    std::atexit(removeInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInput(data, size))
        return 0;
    try {
        qrxfuzz::walkForecastFile(g_path);
    } catch (const qrx::DbError&) {
        // The start-up shows the Network notice and ends: a sound outcome.
    }
    // Fork-mode jobs end without exit handlers: leave no input behind between runs.
    ::unlink(QFile::encodeName(g_path).constData());
    return 0;
}
