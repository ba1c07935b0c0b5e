#pragma once

// Runs a command beside the program and keeps what it said, for the tools' tests.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qrxtest {

struct ProcessResult {
    int exitCode = -1; ///< -1 when it crashed or did not end in time
    QString out;
    QString err;
};

inline ProcessResult runTool(const QString& program, const QStringList& arguments,
                             int timeLimitMs = 60000) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(timeLimitMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace qrxtest
