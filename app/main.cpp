#include "app/StartUpCheck.h"
#include "market/MarketWindowFactory.h"
#include "shell/ForecastStartUp.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/StartUpWindow.h"
#include "widgets/FontSetUp.h"
#include "widgets/LegacyFonts.h"
#include "widgets/Pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

int main(int argc, char* argv[]) {
    // Known before Qt starts (where Qt itself finds it), so that the reading process can
    // read the forecast file while Qt starts and the windows are made.
    const QString executableFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    qrx::ForecastStartUp::startReadingAhead(executableFolder);
    qrx::FontSetUpAhead fontSetUp;

    // The program takes no command line: only the program's own name reaches Qt.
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
