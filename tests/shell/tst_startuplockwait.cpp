// TEST_LOCKS: xvfb_screen
// While another program holds the database file, start-up waits for it with the
// splash on screen and painted, and goes on once the lock is free.
#include "lockholder.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "shell/kytransparentsplash.h"
#include "shell/kydatabaseopener.h"
#include "shell/merivonstartup.h"
#include "storage/dbhandler.h"
#include "storage/kysqlitetuning.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QSettings>
#include <QSqlDatabase>
#include <QTimer>
#include <QWindow>

namespace {

// Closes and unregisters a connection, and does nothing for an unknown name. The handle sits in an
// inner block so that it is gone before removeDatabase runs.
void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestStartupLockWait : public QObject
{
    Q_OBJECT

private slots:
    // The test grabs the X screen, so another platform plugin fails here, and QtTest then skips
    // the test functions.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void splashStaysPaintedWhileTheLockIsWaitedOut()
    {
        TestEnvironment::clearSettings();
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("locked")) + QStringLiteral("/l.mvl");
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
            settings.sync();
        }
        // The file made once, then held by another connection's write.
        QVERIFY(MerivonStartup::openDatabaseAtStart());
        // The test's own connection goes first, so the next open starts afresh and meets only the
        // holder's lock.
        closeConnection(DBHandler::masterConnectionName());
        LockHolder holder(path);
        QVERIFY(holder.isHolding());

        KyTransparentSplash splash(nullptr);
        splash.setPixmap(QPixmap(QStringLiteral(":/Pictomill Desktop/build/KyMerivonStartup2.png")));
        splash.show();
        splash.showMessage(QStringLiteral("Establishing Database Connections..."), Qt::AlignLeft | Qt::AlignBottom,
                           Qt::white);

        // Looked at while the open is still waiting, then the lock is given back.
        bool looked = false;
        bool released = false;
        bool exposed = false;
        int painted = 0;
        // This can fire during the open only if the open handles events while it waits. The lock
        // is released last, so the splash is inspected while the file is still held.
        QTimer::singleShot(1500, this, [&] {
            looked = true;
            // windowHandle() is null until a native window exists, so it is checked first.
            exposed = splash.windowHandle() && splash.windowHandle()->isExposed();
            const QImage shot = XvfbScreen::grabScreen(&splash);
            painted = XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(&splash));
            holder.release();
            released = !holder.isHolding();
        });
        QElapsedTimer timer;
        timer.start();
        const bool opened = MerivonStartup::openDatabaseAtStart();
        const qint64 waited = timer.elapsed();
        // This also fails if the open returned before 1500 ms, that is, without waiting for the
        // lock.
        QVERIFY2(looked, "no event was handled while the lock was waited out");
        QVERIFY(released);
        QVERIFY2(opened, qPrintable(KyDatabaseOpener::dbHandler()->lastErrorText()));
        QVERIFY(exposed);
        QVERIFY2(painted > 1000, qPrintable(QStringLiteral("%1 painted pixels").arg(painted)));
        // The single shot was armed just before the elapsed timer started, so the measured wait
        // may fall slightly under 1500 ms; 100 ms of slack allows for that.
        QVERIFY(waited >= 1400);
        // Staying below the busy timeout shows that the open went on because the lock was
        // released, not because the waiting time ran out.
        QVERIFY(waited < KySQLiteTuning::BusyTimeoutMs);
        closeConnection(DBHandler::masterConnectionName());
    }
};

MERIVON_XVFB_TEST_MAIN(TestStartupLockWait)
#include "tst_startuplockwait.moc"
