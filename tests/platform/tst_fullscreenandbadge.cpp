// Full screen through the window state, and the launcher badge as desktops
// see it: the launcher-entry signal on the session bus.
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "platform/kyosxsupport.h"
#include "launcherentrylistener.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMainWindow>

class TestFullScreenAndBadge : public QObject
{
    Q_OBJECT
private slots:
    void escapeOutsideFullScreen_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << int(Qt::WindowNoState);
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("minimized") << int(Qt::WindowMinimized);
    }
    // Escape leaves a window that is not in full screen as it is.
    void escapeOutsideFullScreen()
    {
        QFETCH(int, state);
        QMainWindow window;
        KyOSXSupport support;
        support.enableFullScreenSupport(&window);
        window.setWindowState(Qt::WindowStates(state));
        window.show();
        QVERIFY(!support.appInFullScreenMode());
        support.escapeFullScreenMode();
        QCOMPARE(int(window.windowState()), state);
        QVERIFY(!support.appInFullScreenMode());
    }

    // Escape twice in full screen: the first leaves it, back to the state the
    // window had, the second does nothing.
    void escapeTwiceInFullScreen()
    {
        QVERIFY(KyOSXSupport::hasFullScreenSupport());
        QMainWindow window;
        KyOSXSupport support;
        support.enableFullScreenSupport(&window);
        window.setWindowState(Qt::WindowMaximized);
        window.show();
        support.toggleFullScreenMode();
        QTRY_VERIFY(support.appInFullScreenMode());
        QVERIFY(window.isFullScreen());
        support.escapeFullScreenMode();
        QTRY_VERIFY(!support.appInFullScreenMode());
        QCOMPARE(window.windowState(), Qt::WindowMaximized);
        support.escapeFullScreenMode();
        QCOMPARE(window.windowState(), Qt::WindowMaximized);
        // The window's own state is the only record: full screen set from
        // elsewhere is seen, and toggled off, all the same.
        window.setWindowState(window.windowState() | Qt::WindowFullScreen);
        QTRY_VERIFY(support.appInFullScreenMode());
        support.toggleFullScreenMode();
        QTRY_VERIFY(!window.isFullScreen());
    }

    void badgeSignals_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero shows") << false << 0 << QStringLiteral("0");
        QTest::newRow("a count") << false << 42 << QStringLiteral("42");
        QTest::newRow("negative") << false << -3 << QStringLiteral("-3");
        QTest::newRow("hidden") << true << 0 << QString();
    }
    // Each change sends one Update for the program's desktop entry.
    void badgeSignals()
    {
        QFETCH(bool, hide);
        QFETCH(int, number);
        QFETCH(QString, label);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "no D-Bus session bus: this test needs the session bus that scripts/test starts");
        LauncherEntryListener listener;
        QVERIFY(listener.listen());
        KyAppBadge badge;
        badge.setBadgeNumber(7);
        // Qt holds what a new bus connection receives until the event loop switches its
        // delivery on, and hands the held messages on after any that come once it is on:
        // the first Update is seen before the second is sent, or they may arrive swapped.
        QTRY_COMPARE(listener.updates.size(), 1);
        QCOMPARE(listener.updates.first().count, 7);
        if (hide)
            badge.hideBadge();
        else
            badge.setBadgeNumber(number);
        QTRY_COMPARE(listener.updates.size(), 2);
        const LauncherEntryListener::Update update = listener.updates.last();
        QCOMPARE(update.app, QStringLiteral("application://merivon.desktop"));
        QCOMPARE(update.visible, !hide);
        QCOMPARE(update.count, qint64(number));
        QCOMPARE(badge.badgeLabel(), label);
        QCOMPARE(badge.isBadgeVisible(), !hide);
    }
};

MERIVON_TEST_MAIN(TestFullScreenAndBadge)
#include "tst_fullscreenandbadge.moc"
