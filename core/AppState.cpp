/*
 * Keeps the shared state in a function-local static, built on the first call of appState, and
 * derives the help file's path from it.
 */
#include "core/AppState.h"

namespace qrx {

AppState& appState() {
    static AppState state;
    return state;
}

void resetAppState() {
    appState() = AppState{};
}

QString appFolderFrom(const QString& folder, QChar separator) {
    if (folder.endsWith(separator))
        return folder;
    return folder + separator;
}

QString helpFilePath() {
    return appState().appFolder + QStringLiteral("QUORAX.hlp");
}

} // namespace qrx
