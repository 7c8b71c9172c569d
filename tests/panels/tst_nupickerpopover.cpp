/*
 * Exercises the pop-over window that hosts a QML panel, through a small subclass whose slot
 * records what the panel hands back. The cases feed context properties, calls and window events
 * into a picker, then read the outcome from the view's root context, the panel's root object or
 * that record. A pick travels the other way: the panel calls slots on the QtHandler context
 * property, first with the value and then to hide the window. A new direction reaches the panel at
 * the next show, so the order of setting and showing matters.
 */
#include <QApplication>
#include <QLineEdit>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include "panels/nucalendarinspector.h"
#include "panels/nucontextinspector.h"
#include "panels/nupickerpopover.h"
#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "testenvironment.h"

namespace {
// A picker of the kind the editor owns: a panel, its size, and one value it hands back.
class LevelPicker : public NuPickerPopOver
{
    Q_OBJECT
public:
    // The panel is built in the constructor body of the concrete class. By then virtual calls
    // reach the overrides below; from a base constructor they would still end in the base
    // versions, and the size and first properties would be wrong.
    explicit LevelPicker(const QString& file = QStringLiteral("NuProtectionLevelPicker.qml"))
    {
        createPropertiesView(file);
    }
    QSize sizeForPopOver() override { return QSize(360, 96); }
    void initPropertiesForQML() override
    {
        // The panel's own name gets a first value before the base adds the shared ones, so a QML
        // binding on it finds a defined property.
        setPanelProperty(QStringLiteral("qtProtectionLevel"), QString());
        NuPickerPopOver::initPropertiesForQML();
    }
    QStringList received;
public slots:
    // Has to stay a slot: the panel calls it by name through QtHandler, and QML sees slots and
    // invokable methods, not plain member functions.
    void protectionLevelSelected(int level) { received << QString::number(level); }
};

QVariant panelProperty(NuPickerPopOver& picker, const char* name)
{
    return picker.view()->rootContext()->contextProperty(QString::fromLatin1(name));
}
bool isTextInput(const QMetaObject* type)
{
    // Controls and QML-defined types carry class names of their own, so the whole inheritance
    // chain is walked. A TextField, for instance, is recognised when the loop reaches its ancestor
    // QQuickTextInput. Comparing names avoids the private Qt Quick headers.
    for (; type; type = type->superClass()) {
        if (qstrcmp(type->className(), "QQuickTextInput") == 0 || qstrcmp(type->className(), "QQuickTextEdit") == 0)
            return true;
    }
    return false;
}

// Visible text entries of a panel that take typing.
QStringList typingFields(QQuickItem* item)
{
    QStringList found;
    if (!item)
        return found;
    // isVisible() already takes the ancestors into account, so a field on a hidden page does not
    // count. An item without a readOnly property gives an invalid variant, which reads as false
    // and therefore as typeable.
    if (item->isVisible() && item->isEnabled() && isTextInput(item->metaObject())
        && !item->property("readOnly").toBool())
        found << item->objectName() + QLatin1Char('/') + item->parentItem()->objectName();
    // Walks the visual children, not the QObject children, since those are what the scene shows.
    for (QQuickItem* child : item->childItems())
        found << typingFields(child);
    return found;
}
} // namespace

class TestNuPickerPopOver : public QObject
{
    Q_OBJECT
private slots:
    void builtAsAFramelessTransparentPopOver()
    {
        LevelPicker picker;
        QVERIFY(picker.view());
        QCOMPARE(picker.view()->status(), QQuickWidget::Ready);
        QCOMPARE(picker.view()->resizeMode(), QQuickWidget::SizeRootObjectToView);
        QCOMPARE(picker.size(), QSize(360, 96));
        // The window type is a group of overlapping bits: Qt::ToolTip shares bits with Popup and
        // Sheet. Masking and comparing for equality tells them apart, which testing a single bit
        // would not.
        QCOMPARE(picker.windowFlags() & Qt::WindowType_Mask, Qt::ToolTip);
        QVERIFY(picker.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(picker.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(picker.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(picker.styleSheet(), QStringLiteral("background:transparent;"));
        QCOMPARE(picker.focusPolicy(), Qt::ClickFocus);
        QVERIFY(picker.isWindow());
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.view()->parentWidget(), &picker);

        QCOMPARE(panelProperty(picker, "QtHandler").value<QObject*>(), &picker);
        QCOMPARE(panelProperty(picker, "QtWindow").value<QObject*>(), &picker);
        QCOMPARE(panelProperty(picker, "qtWindowGotFocus").toInt(), 0);
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2);
        QCOMPARE(picker.pickerDirection(), NuPickerPopDown);

        // The panel follows the picker's size.
        picker.show();
        // The new size arrives by resize events after show(), so the width is polled; once it is
        // right the height can be compared directly.
        QTRY_COMPARE(int(picker.view()->rootObject()->width()), 360);
        QCOMPARE(int(picker.view()->rootObject()->height()), 96);
    }

    void baseSize()
    {
        // Overrides nothing, so the base class's default size applies. A local class cannot carry
        // Q_OBJECT, which is fine here because it adds no slots.
        struct Plain : NuPickerPopOver
        {
            Plain() { createPropertiesView(QStringLiteral("NuCalendarPicker.qml")); }
        } picker;
        QCOMPARE(picker.sizeForPopOver(), QSize(400, 255));
        QCOMPARE(picker.size(), QSize(400, 255));
    }

    void everyShowSendsTheDirection()
    {
        LevelPicker picker;
        picker.setPickerDirection(NuPickerPopUp);
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2); // learnt at the next show
        picker.show();
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 1);
        picker.hide();
        // Changed behind the panel's back: the next show sends it again even though the direction is the same.
        picker.view()->rootContext()->setContextProperty(QStringLiteral("qtPickerDirection"), 7);
        picker.show();
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 1);
        picker.setPickerDirection(NuPickerPopDown);
        picker.show();
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2);
    }

    void activationChangesReachThePanel()
    {
        QWidget master;
        master.show();
        QVERIFY(QTest::qWaitForWindowActive(&master));
        LevelPicker picker;
        picker.show();
        QApplication::setActiveWindow(&picker);
        QTRY_VERIFY(picker.isActiveWindow());
        // Read as text, which fits a property holding either a number or a string. The activation
        // comes from the window system, hence the polling.
        QTRY_COMPARE(panelProperty(picker, "qtWindowGotFocus").toString(), QStringLiteral("1"));
        QApplication::setActiveWindow(&master);
        QTRY_COMPARE(panelProperty(picker, "qtWindowGotFocus").toString(), QStringLiteral("0"));
        // Other change events leave it alone.
        picker.view()->rootContext()->setContextProperty(QStringLiteral("qtWindowGotFocus"), 5);
        // sendEvent() delivers before it returns, so the next line can check at once. The marker 5
        // differs from both focus values, 0 and 1, so a rewrite of either kind would show.
        QEvent fontChange(QEvent::FontChange);
        QApplication::sendEvent(&picker, &fontChange);
        QCOMPARE(panelProperty(picker, "qtWindowGotFocus").toInt(), 5);
    }

    void hidingActivatesTheMasterWidget()
    {
        QWidget master;
        master.show();
        QVERIFY(QTest::qWaitForWindowExposed(&master));
        LevelPicker picker;
        picker.setMasterWidget(&master);
        QCOMPARE(picker.masterWidget(), &master);
        picker.show();
        QApplication::setActiveWindow(&picker);
        QTRY_VERIFY(picker.isActiveWindow());
        picker.hide();
        QVERIFY(!picker.isVisible());
        QTRY_VERIFY(master.isActiveWindow());
    }

    void withoutMasterHidingOnlyHides()
    {
        LevelPicker picker;
        picker.show();
        QVERIFY(picker.isVisible());
        picker.hide();
        QVERIFY(!picker.isVisible());
        // A master that went away is no longer activated.
        auto* master = new QWidget;
        picker.setMasterWidget(master);
        // The picker must notice the deletion by itself: masterWidget() has to be null afterwards,
        // or hide() would activate a dangling widget.
        delete master;
        picker.show();
        picker.hide();
        QCOMPARE(picker.masterWidget(), nullptr);
    }

    void panelCallsReachThePicker()
    {
        LevelPicker picker;
        picker.resize(picker.sizeForPopOver());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.isVisible());
        QVERIFY(picker.invokePanelMethod("onPresetValuesCompleted"));
        QVERIFY(!picker.invokePanelMethod("noSuchMethod"));
        // The panel picks level 3 and hides the picker through its handler.
        QVERIFY(QMetaObject::invokeMethod(picker.view()->rootObject(), "choose", Q_ARG(QVariant, 3)));
        QCOMPARE(picker.received, QStringList({ "3" }));
        QVERIFY(!picker.isVisible());
    }

    void missingPanelLeavesAnEmptyWindow()
    {
        // The load fails, yet size, flags and transparency must be in place, because they belong
        // to the window and not to the panel.
        LevelPicker picker(QStringLiteral("NoSuchPanel.qml"));
        QCOMPARE(picker.view()->status(), QQuickWidget::Error);
        QVERIFY(!picker.view()->rootObject());
        QVERIFY(picker.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(picker.windowFlags() & Qt::WindowType_Mask, Qt::ToolTip);
        QCOMPARE(picker.size(), QSize(360, 96));
        QVERIFY(!picker.invokePanelMethod("onPresetValuesCompleted"));
        picker.show();
        QVERIFY(picker.isVisible());
        picker.hide();
    }

    // A picker is a tool-tip window: it never becomes the active window, so typing never
    // reaches it. Its panels offer nothing that waits for typed text.
    void panelsTakeNoTyping()
    {
        NuCalendarInspector calendar;
        calendar.setSelectedDates(QModelIndex(), QStringLiteral("2026-12-14 10:30:00 +0000"), QString(), QString());
        NuProtectionLevelInspector level;
        level.setSelectedProtectionLevel(QModelIndex(), 2);
        NuContextInspector contexts;
        NuRepeatInspector repeat;
        const QList<NuPickerPopOver*> pickers { &calendar, &level, &contexts, &repeat };
        for (NuPickerPopOver* picker : pickers) {
            picker->show();
            QVERIFY(picker->view()->rootObject());
        }
        QCOMPARE(typingFields(calendar.view()->rootObject()), QStringList());
        QCOMPARE(typingFields(level.view()->rootObject()), QStringList());
        // The repeat panel is left to the loop below, since the fields it shows depend on the
        // rule.
        QCOMPARE(typingFields(contexts.view()->rootObject()), QStringList());
        // Every form of the repeat panel: the interval, and the day of a monthly and a yearly rule.
        for (const char* rule : { "d02", "w01-0100000", "m01-0-05", "y01-0-02-10", "m01-2-03" }) {
            // Each rule brings up another form of the panel. Days count from zero, so m01-0-05 is
            // the 6th of each month. Processing events afterwards lets the form settle before its
            // visible fields are collected.
            repeat.setSelectedRepeatString(QModelIndex(), QString::fromLatin1(rule));
            QCoreApplication::processEvents();
            QVERIFY2(typingFields(repeat.view()->rootObject()).isEmpty(),
                     qPrintable(QString::fromLatin1(rule) + QLatin1Char(' ')
                                + typingFields(repeat.view()->rootObject()).join(QLatin1Char(','))));
        }
        for (NuPickerPopOver* picker : pickers)
            picker->hide();
    }

    void destroyingAVisiblePickerHidesIt()
    {
        auto* picker = new LevelPicker;
        picker->show();
        // The native window may or may not outlive the widget. The guarded pointer turns null if
        // it goes, and the last check accepts either a null handle or a hidden window.
        QPointer<QWindow> handle = picker->windowHandle();
        QVERIFY(handle);
        QVERIFY(handle->isVisible());
        delete picker;
        QVERIFY(!handle || !handle->isVisible());
    }
};

MERIVON_TEST_MAIN(TestNuPickerPopOver)
#include "tst_nupickerpopover.moc"
