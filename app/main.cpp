#include "app/StartUpCheck.h"
#include "core/AppState.h"
#include "market/MarketWindowFactory.h"
#include "shell/ForecastStartUp.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/StartUpWindow.h"
#include "widgets/FontSetUp.h"
#include "widgets/LegacyFonts.h"
#include "widgets/Pictures.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    // Known before Qt starts (where Qt itself finds it), so that the reading process can
    // read the forecast file while Qt starts and the windows are made.
    const QString executableFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    // One argument: a forecast file to read where the program's folder has none
    // (`quorax ~/Downloads/QRX.ntw`, or "Open with QUORAX" in a file manager).
    if (argc > 1)
        qrx::appState().commandLineFile = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    if (argc > 2)
        std::fprintf(stderr, "quorax: only the first file named is read: %s\n", argv[1]);
    qrx::ForecastStartUp::startReadingAhead(executableFolder);
    qrx::FontSetUpAhead fontSetUp;

    // Only the program's own name reaches Qt: no argument is taken for one of Qt's.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    fontSetUp.wait();
    qrx::registerLegacyFontSubstitutes();
    // After the substitutes: drawing text in another thread reads them.
    const auto picturesAhead = qrx::StartUpWindow::drawPicturesAhead();

    const bool check = qrx::startUpCheckRequested();
    std::unique_ptr<qrx::NoticeDismisser> dismisser;
    if (check)
        dismisser = std::make_unique<qrx::NoticeDismisser>();

    qrx::MainWindow window;
    window.navigator().setMarketWindowFactory(qrx::marketWindowFactory());
    if (!window.load(executableFolder))
        return 1;
    if (check)
        return qrx::reportStartUpFiles();
    return app.exec();
}
