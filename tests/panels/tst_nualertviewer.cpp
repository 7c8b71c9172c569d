/*
 * Builds real alert windows and checks them from both sides: flags, size and position on the
 * widget, context properties and item texts in the loaded QML. Each test creates its own
 * NuAlertViewer on the stack, so the tests share no alert. Texts are read from the QML items
 * rather than from the context, which proves that the panel follows a change. The click and drag
 * tests show the alert first and then act on the visible window.
 */
#include <QApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include "panels/nualertviewer.h"
#include "testenvironment.h"

namespace {
// Gives a marker instead of an empty string when the panel has no root or no such item, so a
// comparison fails with a telling text.
QString textOf(NuAlertViewer& alert, const char* name)
{
    QQuickItem* root = alert.view()->rootObject();
    QQuickItem* item = root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}
} // namespace

class TestNuAlertViewer : public QObject
{
    Q_OBJECT
private slots:
    void builtHiddenWithItsPanel()
    {
        NuAlertViewer alert;
        QVERIFY(!alert.isVisible());
        QCOMPARE(alert.size(), QSize(300, 140));
        QCOMPARE(alert.centralWidget(), alert.view());
        QCOMPARE(alert.view()->status(), QQuickWidget::Ready);
        QCOMPARE(alert.view()->resizeMode(), QQuickWidget::SizeRootObjectToView);
        QVERIFY(alert.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(alert.windowFlags() & Qt::WindowStaysOnTopHint);
        // Compared under the mask because Qt::Dialog and other window types contain the Qt::Window
        // bit, so a plain bit test would accept them too.
        QCOMPARE(alert.windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(alert.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(alert.styleSheet(), QStringLiteral("background:transparent;"));
        QVERIFY(alert.view()->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(alert.view()->styleSheet(), QStringLiteral("background:transparent"));

        QQmlContext* context = alert.view()->rootContext();
        QCOMPARE(context->contextProperty(QStringLiteral("qtAlertTitle")).toString(), QStringLiteral("Alert"));
        QVERIFY(!context->contextProperty(QStringLiteral("qtAlertMessage")).toString().isEmpty());
        QCOMPARE(context->contextProperty(QStringLiteral("QtWindow")).value<QObject*>(), &alert);
        QCOMPARE(context->contextProperty(QStringLiteral("QtHandler")).value<QObject*>(), &alert);
        // An invalid variant means the property was not set at all, which differs from being set
        // to false.
        QVERIFY(!context->contextProperty(QStringLiteral("qtWindowGotFocus")).isValid());
        QCOMPARE(textOf(alert, "alertTitle"), QStringLiteral("Alert"));
    }

    void showsTitleAndMessageAndUpdatesInPlace()
    {
        NuAlertViewer alert;
        alert.showAlertWithMessage(QStringLiteral("Pairing Code"), QStringLiteral("Enter 4711 on your device."));
        QVERIFY(alert.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        QCOMPARE(textOf(alert, "alertTitle"), QStringLiteral("Pairing Code"));
        QCOMPARE(textOf(alert, "alertMessage"), QStringLiteral("Enter 4711 on your device."));
        QTRY_COMPARE(int(alert.view()->rootObject()->width()), 300);

        const QPoint before = alert.pos();
        alert.showAlertWithMessage(QStringLiteral("New Partner"), QStringLiteral("Enter 0815."));
        QVERIFY(alert.isVisible());
        QCOMPARE(alert.pos(), before);
        QCOMPARE(textOf(alert, "alertTitle"), QStringLiteral("New Partner"));
        QCOMPARE(textOf(alert, "alertMessage"), QStringLiteral("Enter 0815."));

        // The panel's OK button closes the window through QtWindow.
        QQuickItem* ok = alert.view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("alertOk"));
        QVERIFY(ok);
        // The root object fills the view, so scene coordinates are also the widget coordinates
        // that mouseClick expects.
        const QPoint centre = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint();
        QTest::mouseClick(alert.view(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(!alert.isVisible());
    }

    void dragMovesByThePointersOffset_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<QPoint>("moved");
        // The third point is step minus press: 55 - 40 = 15 and 45 - 50 = -5.
        QTest::newRow("diagonal") << QPoint(40, 50) << QPoint(55, 45) << QPoint(15, -5);
        QTest::newRow("vertical only") << QPoint(40, 50) << QPoint(40, 80) << QPoint(0, 30);
        QTest::newRow("horizontal only") << QPoint(10, 10) << QPoint(4, 10) << QPoint(-6, 0);
        QTest::newRow("same point") << QPoint(40, 50) << QPoint(40, 50) << QPoint(0, 0);
    }
    void dragMovesByThePointersOffset()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, step);
        QFETCH(QPoint, moved);
        NuAlertViewer alert;
        alert.move(200, 150);
        alert.showAlertWithMessage(QStringLiteral("t"), QStringLiteral("m"));
        // Read back after showing, because a window manager may place the window elsewhere than
        // requested.
        const QPoint start = alert.pos();
        alert.startMoveTrigger(press.x(), press.y());
        alert.moveTrigger(step.x(), step.y());
        QCOMPARE(alert.pos(), start + moved);
        // The press point stays: the next step is measured from it again.
        alert.moveTrigger(step.x(), step.y());
        // Two equal calls add up: in the diagonal row the offset (15, -5) is applied twice and
        // gives (30, -10).
        QCOMPARE(alert.pos(), start + moved * 2);
    }

    void resizeOnlyTraces()
    {
        NuAlertViewer alert;
        const QSize size = alert.size();
        alert.Resize(QSize(10, 10));
        QCOMPARE(alert.size(), size);
    }
};

MERIVON_TEST_MAIN(TestNuAlertViewer)
#include "tst_nualertviewer.moc"
