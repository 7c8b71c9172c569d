// Panels whose QML is built when first needed: at the first show, at the first
// call into the panel, or in turn once start-up lets the waiting ones load.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

#include "panels/nualertviewer.h"
#include "panels/nucollectiondetailsinspector.h"
#include "panels/nupanelhost.h"
#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "testenvironment.h"

namespace {
QString textOf(QQuickWidget* view, const char* name)
{
    QQuickItem* root = view->rootObject();
    QQuickItem* item = root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}
} // namespace

class TestNuPanelHost : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        NuPanelHost::loadDeferredPanels();
        QCoreApplication::processEvents();
        QVERIFY(!NuPanelHost::isDeferring());
    }

    void loadsAtOnceWhileNotDeferring()
    {
        QVERIFY(!NuPanelHost::isDeferring());
        NuAlertViewer alert;
        QVERIFY(!NuPanelHost::isWaiting(alert.view()));
        QCOMPARE(alert.view()->status(), QQuickWidget::Ready);
    }

    void waitingPanelLoadsAtFirstShowWithWhatWasSetBefore()
    {
        NuPanelHost::setDeferring(true);
        NuAlertViewer alert;
        QVERIFY(NuPanelHost::isWaiting(alert.view()));
        QVERIFY(!alert.view()->rootObject());
        // What was set is kept without making the view's QML engine.
        QCOMPARE(NuPanelHost::contextProperty(alert.view(), QStringLiteral("qtAlertTitle")).toString(),
                 QStringLiteral("Alert"));
        QVERIFY(!alert.view()->findChild<QQmlEngine*>());

        alert.showAlertWithMessage(QStringLiteral("Pairing Code"), QStringLiteral("Enter 4711 on your device."));
        QVERIFY(!NuPanelHost::isWaiting(alert.view()));
        QCOMPARE(alert.view()->status(), QQuickWidget::Ready);
        QCOMPARE(textOf(alert.view(), "alertTitle"), QStringLiteral("Pairing Code"));
        QCOMPARE(textOf(alert.view(), "alertMessage"), QStringLiteral("Enter 4711 on your device."));
        // Set before the load, handed to the engine with the load.
        QCOMPARE(alert.view()->rootContext()->contextProperty(QStringLiteral("QtHandler")).value<QObject*>(),
                 static_cast<QObject*>(&alert));
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        QTRY_COMPARE(int(alert.view()->rootObject()->width()), 300);
    }

    void callIntoAWaitingPanelLoadsItFirst()
    {
        NuPanelHost::setDeferring(true);
        NuProtectionLevelInspector picker;
        QVERIFY(NuPanelHost::isWaiting(picker.view()));
        QVERIFY(picker.invokePanelMethod("onPresetValuesCompleted"));
        QVERIFY(!NuPanelHost::isWaiting(picker.view()));
        QVERIFY(picker.view()->rootObject());
        // A method the panel lacks is still refused, loaded or not.
        QVERIFY(!picker.invokePanelMethod("noSuchMethod"));

        // The inspector connects its panel when it is shown; a waiting panel is loaded for it.
        NuCollectionDetailsInspector inspector;
        QVERIFY(NuPanelHost::isWaiting(inspector.view()));
        inspector.show();
        QVERIFY(!NuPanelHost::isWaiting(inspector.view()));
        QVERIFY(inspector.isPanelWired());
        inspector.hide();
    }

    void waitingPanelsLoadInTurnOnceAllowed()
    {
        NuPanelHost::setDeferring(true);
        NuAlertViewer alert;
        NuRepeatInspector repeat;
        auto* gone = new NuProtectionLevelInspector;
        QVERIFY(NuPanelHost::isWaiting(gone->view()));
        delete gone;

        NuPanelHost::loadDeferredPanels();
        QVERIFY(!NuPanelHost::isDeferring());
        // Not within the call: they load as the event loop comes round to them.
        QVERIFY(NuPanelHost::isWaiting(alert.view()));
        QVERIFY(NuPanelHost::isWaiting(repeat.view()));
        QTRY_VERIFY(!NuPanelHost::isWaiting(alert.view()) && !NuPanelHost::isWaiting(repeat.view()));
        QCOMPARE(alert.view()->status(), QQuickWidget::Ready);
        QCOMPARE(repeat.view()->status(), QQuickWidget::Ready);
        QVERIFY(!alert.isVisible());
        QVERIFY(!repeat.isVisible());

        // From now on panels load as they are made.
        NuProtectionLevelInspector later;
        QVERIFY(!NuPanelHost::isWaiting(later.view()));
        QVERIFY(later.view()->rootObject());
    }
};

MERIVON_TEST_MAIN(TestNuPanelHost)
#include "tst_nupanelhost.moc"
