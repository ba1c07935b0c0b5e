#include "app/StartUpCheck.h"
#include "market/MarketWindowFactory.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "widgets/LegacyFonts.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    // The program takes no command line: only the program's own name reaches Qt.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    qrx::registerLegacyFontSubstitutes();

    const bool check = qrx::startUpCheckRequested();
    std::unique_ptr<qrx::NoticeDismisser> dismisser;
    if (check)
        dismisser = std::make_unique<qrx::NoticeDismisser>();

    qrx::MainWindow window;
    window.navigator().setMarketWindowFactory(qrx::marketWindowFactory());
    if (!window.load(QCoreApplication::applicationDirPath()))
        return 1;
    if (check)
        return qrx::reportStartUpFiles();
    return app.exec();
}
