// File > Page Setup: the page-setup dialog for an installed printer, a notice without one.
#include "testenvironment.h"

#include "shell/kypagesetup.h"

#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinterInfo>
#include <QRegularExpression>

class TestPageSetup : public QObject
{
    Q_OBJECT

private slots:
    void showsTheDialogOrTellsThatNoPrinterIsInstalled()
    {
        // Qt complains when its page-setup dialog gets a printer it cannot serve.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPageSetupDialog")));
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QPointer<QWidget> shown = KyPageSetup::show(&main);
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->parentWidget(), &main);
        QVERIFY(!shown->isModal());
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            auto* box = qobject_cast<QMessageBox*>(shown.data());
            QVERIFY2(box, "without an installed printer the user is told so");
            QVERIFY(box->text().contains(QStringLiteral("No printer")));
        } else {
            QVERIFY(qobject_cast<QPageSetupDialog*>(shown.data()));
        }
        // Closed, it goes away with whatever it held.
        shown->close();
        QTRY_VERIFY(!shown);
    }
};

MERIVON_TEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
