// qrx-reader: reads a forecast file through libmdb in a process that can do nothing else.
// The program starts it with the file as standard input and reads the snapshot stream
// (forecast/SnapshotStream.h) from its standard output; arguments in ReaderOptions.h.
// A damaged file may crash or hang libmdb here: the program then reports the file as
// damaged. Exit statuses: forecast/SnapshotStream.h.

#include "core/DbError.h"
#include "forecast/JetReader.h"
#include "forecast/SnapshotStream.h"
#include "reader/ReaderOptions.h"
#include "reader/Sandbox.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <iconv.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qrx;

namespace {

void writeError(const QString& message) {
    const QByteArray text = "qrx-reader: " + message.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.constData(), text.size());
}

/// libmdb allocates through GLib, which aborts when an allocation fails, as for any other
/// fault. Ended with the out-of-memory status instead, with a line on standard error, the
/// reader says why the program got no whole answer (which the program, trusting no status
/// a reader gives, takes as a damaged file). Nothing here allocates.
GLogWriterOutput endWhenOutOfMemory(GLogLevelFlags level, const GLogField* fields, gsize fieldCount,
                                    gpointer data) {
    if (level & G_LOG_LEVEL_ERROR) {
        for (gsize i = 0; i < fieldCount; ++i) {
            if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
                std::strstr(static_cast<const char*>(fields[i].value), "failed to allocate")) {
                static const char message[] = "qrx-reader: out of memory\n";
                [[maybe_unused]] const ssize_t n =
                    ::write(STDERR_FILENO, message, sizeof message - 1);
                ::_exit(kReaderOutOfMemoryStatus);
            }
        }
    }
    return g_log_writer_default(level, fields, fieldCount, data);
}

/// Makes GLib's failed allocations end the process as out of memory; before GLib
/// allocates anything. Its slice allocator would report a failure itself and abort, so it
/// is told to allocate through malloc.
void takeOverGlibAllocationFailures() {
    ::setenv("G_SLICE", "always-malloc", 1);
    g_log_set_writer_func(endWhenOutOfMemory, nullptr, nullptr);
}

/// Converters kept open for the life of the process, so that their modules stay loaded.
iconv_t g_keptConverters[4];

/// Loads the character-set converters libmdb opens for Jet 3 text (a module file loaded
/// from disk), which it could not do after the lock-down. The names are the ones libmdb
/// itself takes.
void loadCharacterSets() {
    const char* text = std::getenv("MDBICONV");
    const char* jet3 = std::getenv("MDB_JET3_CHARSET");
    const char* ours = text ? text : "UTF-8";
    const char* theirs = jet3 ? jet3 : "CP1252";
    const std::pair<const char*, const char*> conversions[] = {
        {ours, theirs}, {theirs, ours}, {ours, "UCS-2LE"}, {"UCS-2LE", ours}};
    for (std::size_t i = 0; i < std::size(conversions); ++i)
        g_keptConverters[i] = ::iconv_open(conversions[i].first, conversions[i].second);
}

/// The whole of standard input, read by reading; false when it could not be read.
bool readAllInput(QByteArray& bytes) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(chunk, qsizetype(n));
    }
}

/// The file's bytes. A file (or the program's held copy) is mapped read-only: only the
/// pages libmdb reads are ever touched, and nothing is copied. A pipe is read whole.
bool takeInput(QByteArray& bytes) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* mapping =
            ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
        if (mapping != MAP_FAILED) {
            // Kept for the life of the process.
            bytes = QByteArray::fromRawData(static_cast<const char*>(mapping), st.st_size);
            return true;
        }
    }
    return readAllInput(bytes);
}

/// Reads the file and writes its stream; false when the stream could not be written.
bool readAndStream(const reader::ReaderOptions& options, const QByteArray& bytes) {
    SnapshotStreamWriter writer(writeToStandardOutput);
    try {
        readJetBytes(options.name, bytes, options.request, writer);
        writer.done();
    } catch (const DbError& error) {
        writer.error(error.message());
    }
    return writer.flush();
}

} // namespace

int main(int argc, char** argv) {
    takeOverGlibAllocationFailures();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString problem;
    const std::optional<reader::ReaderOptions> options =
        reader::parseReaderOptions(arguments, &problem);
    if (!options) {
        writeError(problem);
        return kReaderBadArgumentsStatus;
    }
    loadCharacterSets();
    // Taken before the lock-down, like everything else the reading needs from outside.
    QByteArray bytes;
    const bool haveInput = options->selfTestSandbox || takeInput(bytes);
    const int inputError = errno;
    problem = reader::lockDown(options->cpuSeconds, std::uint64_t(bytes.size()));
    if (!problem.isEmpty()) {
        writeError(QStringLiteral("cannot lock the process down (%1)").arg(problem));
        return kReaderLockDownStatus;
    }
    if (options->selfTestSandbox) {
        // Reaching here, the lock-down refused the attempt (0) or let it through (1).
        return reader::attemptForbidden(*options->selfTestSandbox, STDOUT_FILENO) ? 0 : 1;
    }
    try {
        if (!haveInput) {
            SnapshotStreamWriter writer(writeToStandardOutput);
            writer.error(
                QStringLiteral("The database file \"%1\" cannot be read: %2.")
                    .arg(options->name, QString::fromLocal8Bit(std::strerror(inputError))));
            return writer.flush() ? 0 : kReaderWriteStatus;
        }
        return readAndStream(*options, bytes) ? 0 : kReaderWriteStatus;
    } catch (const std::bad_alloc&) {
        writeError(QStringLiteral("out of memory reading %1").arg(options->name));
        return kReaderOutOfMemoryStatus;
    }
}
