#pragma once

#include "forecast/ReadRequest.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qrx::reader {

/// What the reading process is asked to do:
///   qrx-reader [--name PATH] [--tables NAME,NAME...] [--describe-others]
///              [--greatest TABLE.COLUMN] [--cpu-seconds N]
/// The file's bytes come on standard input; the snapshot stream goes to standard output.
/// --name is the file's path as the program knows it, for messages; --tables limits the
/// read to the tables named (in any case; names holding a comma cannot be asked for);
/// --describe-others describes the other tables without their rows; --greatest sends the
/// greatest value of one column (Jet names hold no dot); --cpu-seconds is the processor
/// time the process may take at most. The hidden
/// --self-test-sandbox locks down, then tries what the lock-down forbids and reports.
struct ReaderOptions {
    QString name = QStringLiteral("(standard input)");
    ReadRequest request;
    int cpuSeconds = 60;
    bool selfTestSandbox = false;
};

/// The options, or nothing with `error` set when the arguments are not understood.
std::optional<ReaderOptions> parseReaderOptions(const QStringList& arguments, QString* error);

} // namespace qrx::reader
