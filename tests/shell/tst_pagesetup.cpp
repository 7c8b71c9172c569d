// File > Page Setup: the page-setup dialog, shown without blocking, gone when closed.
#include "testenvironment.h"

#include "shell/kypagesetup.h"

#include <QPageSetupDialog>
#include <QPointer>

class TestPageSetup : public QObject
{
    Q_OBJECT

private slots:
    void showsTheDialogWithoutBlocking()
    {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QPointer<QWidget> shown = KyPageSetup::show(&main);
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->parentWidget(), &main);
        QVERIFY(!shown->isModal());
        QVERIFY(qobject_cast<QPageSetupDialog*>(shown.data()));
        // Closed, it goes away with whatever it held.
        shown->close();
        QTRY_VERIFY(!shown);
    }
};

MERIVON_TEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
