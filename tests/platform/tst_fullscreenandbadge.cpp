// Full screen through the window state, and the launcher badge as desktops
// see it: the launcher-entry signal on the session bus.
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "platform/kyosxsupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMainWindow>

class LauncherEntryListener : public QObject
{
    Q_OBJECT
public:
    struct Update { QString app; qint64 count; bool visible; };
    QList<Update> updates;
public slots:
    void update(const QDBusMessage& message)
    {
        // Other tests signal on the same session bus: only ours count.
        if (message.service() != QDBusConnection::sessionBus().baseService())
            return;
        const QList<QVariant> args = message.arguments();
        if (args.size() != 2)
            return;
        const QVariant raw = args.at(1);
        const QVariantMap properties = raw.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(raw) : raw.toMap();
        updates.append({ args.at(0).toString(), properties.value(QStringLiteral("count")).toLongLong(),
                         properties.value(QStringLiteral("count-visible")).toBool() });
    }
};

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
        QVERIFY(QDBusConnection::sessionBus().connect(QString(), QString(),
                                                      QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                      QStringLiteral("Update"), &listener,
                                                      SLOT(update(QDBusMessage))));
        KyAppBadge badge;
        badge.setBadgeNumber(7);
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
        QDBusConnection::sessionBus().disconnect(QString(), QString(),
                                                 QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                 QStringLiteral("Update"), &listener, SLOT(update(QDBusMessage)));
    }
};

MERIVON_TEST_MAIN(TestFullScreenAndBadge)
#include "tst_fullscreenandbadge.moc"
