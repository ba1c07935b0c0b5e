#pragma once

#include "shell/ProgramEnd.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace qrx {
class MainWindow;
}

/// The program started on a folder as its start-up does, with real market windows, on a
/// day the test chooses: the shared state reset first, the notices the start-up opens
/// closed and named, the program's end recorded, not taken. Everything is put back when
/// it goes.
class StartedProgram {
public:
    StartedProgram(const QString& folder, const QDate& today);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    std::unique_ptr<qrx::MainWindow> window;
    bool started = false; ///< what the start-up's load answered
    bool ended = false;   ///< the program asked to end
    QStringList notices;  ///< the object names of the notices the start-up showed

private:
    qrx::ProgramEndHandler m_previousEnd;
};
