/*
 * Supplies a market window's hooks for chartStatistic: a modal message box and two changes of the
 * mouse pointer.
 */
#include "charts/StatisticChartHooks.h"

#include "widgets/MousePointer.h"

#include <QMessageBox>
#include <QPointer>

namespace qrx {

void showNoGraphMessage(QWidget* parent) {
    // The application's title, as the main window shows it.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("QUORAX"),
                    QString::fromLatin1(kNoGraphMessage), QMessageBox::Ok, parent);
    box.exec();
}

StatisticChartHooks windowStatisticChartHooks(QWidget* parent) {
    // QPointer turns null when the window is destroyed, so a later call opens the box without a
    // parent instead of using a dangling pointer.
    QPointer<QWidget> owner(parent);
    StatisticChartHooks hooks;
    hooks.showNoGraphMessage = [owner] { showNoGraphMessage(owner.data()); };
    hooks.setBusyPointer = [] { setMousePointer(Pointer::Busy); };
    hooks.setDefaultPointer = [] { setMousePointer(Pointer::Default); };
    return hooks;
}

} // namespace qrx
