// What users of any desktop expect of the shell's windows: keys that close a box as its
// OK button does, and no menu that hides the main toolbar.
#include "TempDir.h"
#include "core/AppState.h"
#include "shell/AboutBox.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/NoticeContent.h"
#include "shell/NoticeWindow.h"
#include "widgets/LegacyFonts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QtTest>
#include <memory>

// Sends synthetic keys and right clicks to real windows and checks what is left visible or
// enabled. Before each test, and before each of its data rows, init() builds a main window on an
// empty temporary folder with the start-up window showing, and cleanup() takes both down, so no
// test depends on another. Boxes that may delete themselves on closing are watched through a
// QPointer.
class DesktopHabitsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qrx::registerLegacyFontSubstitutes(); }

    void init() {
        qrx::resetAppState();
        m_folder = std::make_unique<TempDir>();
        // The folder is set by hand because load() isn't called: these tests need no forecast
        // file.
        qrx::appState().appFolder = m_folder->path() + QLatin1Char('/');
        m_window = std::make_unique<qrx::MainWindow>();
        m_window->navigator().showStartUpWindow();
        m_window->show();
    }

    void cleanup() {
        m_window.reset();
        // Carries out pending deleteLater() calls now, while the folder still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_folder.reset();
    }

    void rightClickOnMenuBarOrToolbarOffersNoMenu() {
        for (QWidget* target : {static_cast<QWidget*>(m_window->menuBar()),
                                static_cast<QWidget*>(m_window->toolbar())}) {
            // The event carries both the local and the global position, as a real right click
            // does. sendEvent() delivers it at once, so a menu would be open by the next check.
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &click);
            QVERIFY2(!QApplication::activePopupWidget(), qPrintable(target->objectName()));
        }
        // QMainWindow's own version would list the toolbars for hiding, so null is demanded here.
        QVERIFY(m_window->createPopupMenu() == nullptr);
        QVERIFY(m_window->toolbar()->isVisible());
        QVERIFY(m_window->toolbar()->button(14)->isVisible());
    }

    void enterAndEscapeCloseEachNotice_data() {
        QTest::addColumn<int>("notice");
        QTest::addColumn<int>("key");
        for (auto notice : {qrx::Notice::Network, qrx::Notice::NetworkUp, qrx::Notice::NetworkNo,
                            qrx::Notice::NetworkNew}) {
            const QByteArray name = qrx::noticeContent(notice, 3).objectName.toLatin1();
            // Two rows for each notice, eight in all, named after the window's object name.
            QTest::newRow(name + " Enter") << int(notice) << int(Qt::Key_Return);
            QTest::newRow(name + " Escape") << int(notice) << int(Qt::Key_Escape);
        }
    }

    void enterAndEscapeCloseEachNotice() {
        QFETCH(int, notice);
        QFETCH(int, key);
        qrx::NoticeWindow window(qrx::noticeContent(qrx::Notice(notice), 3));
        window.load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key(key));
        QVERIFY(!window.isVisible());
        // Escape normally rejects a dialog, so being hidden isn't proof enough; the result must be
        // Accepted for both keys.
        QCOMPARE(window.result(), int(QDialog::Accepted)); // as its OK button does
    }

    void enterAndEscapeCloseTheAboutBox_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void enterAndEscapeCloseTheAboutBox() {
        QFETCH(int, key);
        m_window->showAbout();
        QPointer<qrx::AboutBox> about = m_window->aboutBox();
        QVERIFY(QTest::qWaitForWindowExposed(about.data()));
        QTest::keyClick(about.data(), Qt::Key(key));
        // Closing may delete the box, now or later. The QPointer then turns null, so it is tested
        // before the visibility is asked for.
        QTRY_VERIFY(!about || !about->isVisible());
    }

    void enterAndEscapeCloseTheDownloadWindowAsItsOkButton_data() {
        // The same two keys serve as rows here.
        enterAndEscapeCloseTheAboutBox_data();
    }

    void enterAndEscapeCloseTheDownloadWindowAsItsOkButton() {
        QFETCH(int, key);
        m_window->findChild<QAction*>(QStringLiteral("Web"))->trigger();
        QPointer<QWidget> download = m_window->navigator().activeChild();
        QVERIFY(download);
        QCOMPARE(download->objectName(), QStringLiteral("DownLoad"));
        // The button is off while the download window is open, which gives the check after the key
        // press its meaning: closing must turn it on again.
        QVERIFY(!m_window->toolbar()->isButtonEnabled(2));
        QTest::keyClick(download.data(), Qt::Key(key));
        QTRY_VERIFY(!download || !download->isVisible());
        QVERIFY(m_window->toolbar()->isButtonEnabled(2));
        QWidget* child = m_window->navigator().activeChild();
        QVERIFY(child);
        QCOMPARE(child->objectName(), QStringLiteral("Main1")); // only OK brings it back
    }

private:
    std::unique_ptr<TempDir> m_folder;
    std::unique_ptr<qrx::MainWindow> m_window;
};

QTEST_MAIN(DesktopHabitsTest)
#include "DesktopHabitsTest.moc"
