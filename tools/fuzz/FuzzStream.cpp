// qrx-fuzz-stream: libFuzzer target of the program's side of the reading process. The
// input bytes are a snapshot stream (forecast/SnapshotStream.h), which a file crafted to
// take over the reader could make say anything; the program builds its database from it
// as from the reader's answer, then it goes the way a forecast goes without windows (the
// session, the version and date checks, every instrument's queries, signal panel, stop
// levels and charts). Anything but a DbError is a finding. Its mutator knows the
// stream's records (StreamMutator.h), so that inputs of many records of any kind, in any
// order, are reached and not only byte changes of the seeds.
//
//   qrx-fuzz-stream -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
//       -dict=tools/fuzz/stream.dict CORPUS_DIR tools/fuzz/stream-corpus

#include "core/DbError.h"
#include "tools/fuzz/ForecastWalk.h"
#include "tools/fuzz/StreamMutator.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No file is read: the path only names the forecast in messages.
    const QByteArray stream =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        qrxfuzz::walkSnapshotStream(QStringLiteral("/fuzz/QRX.ntw"), stream);
    } catch (const qrx::DbError&) {
        // The start-up shows the Network notice and ends: a sound outcome.
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    return qrxfuzz::mutateStream(data, size, maxSize, seed, LLVMFuzzerMutate);
}
