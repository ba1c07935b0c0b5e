#include "charts/StatisticChartHooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace qrx {

void showNoGraphMessage(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    QString::fromLatin1(kNoGraphMessage), QMessageBox::Ok, parent);
    box.exec();
}

StatisticChartHooks windowStatisticChartHooks(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    StatisticChartHooks hooks;
    hooks.showNoGraphMessage = [owner] { showNoGraphMessage(owner.data()); };
    hooks.setBusyPointer = [] {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    };
    hooks.setDefaultPointer = [] {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    };
    return hooks;
}

} // namespace qrx
