/*
 * Runs a node script on the file, waits for it and parses the JSON it prints; dumpedTable then
 * picks one table out of that result.
 */
#include "MdbReaderDump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <stdexcept>

QJsonObject dumpWithMdbReader(const QString& file) {
    QProcess node;
    node.setWorkingDirectory(QStringLiteral(QRX_JS_DIR));
    node.start(QStringLiteral("node"), {QStringLiteral(QRX_JS_DIR "/dump.js"), file});
    // waitForFinished returns false both when node cannot be started and when 120000 ms have
    // passed, so a missing node, a hang, a crash and an error exit all end in the same exception.
    if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit ||
        node.exitCode() != 0) {
        throw std::runtime_error("node dump.js failed on " + file.toStdString() + ": " +
                                 node.readAllStandardError().toStdString() +
                                 node.errorString().toStdString());
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(node.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("dump.js printed no JSON: " + error.errorString().toStdString());
    return doc.object();
}

QJsonObject dumpedTable(const QJsonObject& dump, const QString& name) {
    for (const QJsonValue& t : dump.value(QStringLiteral("tables")).toArray()) {
        if (t.toObject().value(QStringLiteral("name")).toString() == name)
            return t.toObject();
    }
    return {};
}
