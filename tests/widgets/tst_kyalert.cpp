/*
 * Opens a KyAlert over a visible window and answers it from inside, once per data row. The call to
 * show() does not return until the box is done, so timers queued beforehand read the box and press
 * a button while it runs. What they captured is compared afterwards.
 */
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "widgets/kyalert.h"
#include "testenvironment.h"
#include "widgets/kymessagebox.h"

class TestKyAlert : public QObject
{
    Q_OBJECT

private slots:
    void showsTheMessageBoxAndAnswers_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("confirm alone") << QString() << "confirmButton" << 1;
        QTest::newRow("confirm of two") << "Close" << "confirmButton" << 1;
        QTest::newRow("cancel") << "Close" << "cancelButton" << 0;
    }
    void showsTheMessageBoxAndAnswers()
    {
        QFETCH(QString, cancel);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QWidget window;
        window.show();
        QString title;
        QString text;
        QWidget* parent = nullptr;
        bool cancelShown = false;
        // Has to be queued before show(), whose event loop is what runs it. If the active modal
        // widget is no KyMessageBox, the strings stay empty and the title comparison fails.
        QTimer::singleShot(0, &window, [&] {
            auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->text();
            text = box->informativeText();
            parent = box->owner();
            cancelShown = !box->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isHidden();
            box->findChild<QPushButton*>(press)->click();
        });
        // A box still open after five seconds is closed, so the test goes on instead of hanging in
        // show().
        QTimer::singleShot(5000, &window, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        QCOMPARE(KyAlert::show(&window, QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Go"), cancel),
                 answer);
        QCOMPARE(title, QStringLiteral("Title"));
        QCOMPARE(text, QStringLiteral("Body"));
        QCOMPARE(parent, &window);
        QCOMPARE(cancelShown, !cancel.isEmpty());
    }
};

MERIVON_TEST_MAIN(TestKyAlert)
#include "tst_kyalert.moc"
