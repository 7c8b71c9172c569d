#include <QLineEdit>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>

#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "storage/kyhelper.h"
#include "testenvironment.h"

namespace {
template <class Picker>
class Recording : public Picker
{
public:
    QStringList sent;
    void setPanelProperty(const QString& name, const QVariant& value) override
    {
        sent << name + QLatin1Char('=') + value.toString();
        Picker::setPanelProperty(name, value);
    }
};

QVariant panelProperty(NuPickerPopOver& picker, const char* name)
{
    return picker.view()->rootContext()->contextProperty(QString::fromLatin1(name));
}
} // namespace

// The protection-level picker, and beside it the repeat picker of the same editor.
class TestNuProtectionLevelInspector : public QObject
{
    Q_OBJECT
private slots:
    void levelPicker()
    {
        Recording<NuProtectionLevelInspector> picker;
        QCOMPARE(picker.view()->status(), QQuickWidget::Ready);
        QCOMPARE(picker.size(), QSize(360, 96));
        QCOMPARE(picker.level(), 0);
        QCOMPARE(panelProperty(picker, "qtProtectionLevel").toString(), QString());
        // No direction until the first show.
        QVERIFY(!panelProperty(picker, "qtPickerDirection").isValid());

        QStandardItemModel model(1, 1);
        picker.setSelectedProtectionLevel(model.index(0, 0), 3);
        picker.setSelectedProtectionLevel(model.index(0, 0), 3);
        const QStringList once{ "qtProtectionLevel=-1", "qtWindowGotFocus=0", "qtProtectionLevel=3" };
        QCOMPARE(picker.sent, once + once);
        QCOMPARE(picker.view()->rootObject()->property("level").toInt(), 3);

        QLineEdit edit;
        edit.setText(QStringLiteral("1"));
        picker.protectionLevelSelected(4); // no line edit yet: no field changes
        QCOMPARE(edit.text(), QStringLiteral("1"));
        picker.setAssociatedLineEdit(&edit);
        picker.protectionLevelSelected(4);
        QCOMPARE(edit.text(), QStringLiteral("4"));

        // A click on the panel's L2 picks level 2 and hides the picker. What the editor
        // shows of it and when it counts: tst_taskrowinput.
        picker.show();
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2);
        QVERIFY(QMetaObject::invokeMethod(picker.view()->rootObject(), "choose", Q_ARG(QVariant, 2)));
        QCOMPARE(edit.text(), QStringLiteral("2"));
        QVERIFY(!picker.isVisible());
    }

    void levelReportedWhileLoadingIsDropped()
    {
        struct Chatty : NuProtectionLevelInspector
        {
            void setPanelProperty(const QString& name, const QVariant& value) override
            {
                NuProtectionLevelInspector::setPanelProperty(name, value);
                if (name == QLatin1String("qtProtectionLevel"))
                    protectionLevelSelected(5);
            }
        } picker;
        QLineEdit edit;
        edit.setText(QStringLiteral("3"));
        picker.setAssociatedLineEdit(&edit);
        picker.setSelectedProtectionLevel(QModelIndex(), 1);
        // The panel's answers to the preset (5, twice) never reach the editor's field.
        QCOMPARE(edit.text(), QStringLiteral("3"));
        QCOMPARE(picker.level(), 1);
        // Once the preset is done, a pick does.
        picker.protectionLevelSelected(5);
        QCOMPARE(edit.text(), QStringLiteral("5"));
    }

    void repeatPicker()
    {
        Recording<NuRepeatInspector> picker;
        QCOMPARE(picker.view()->status(), QQuickWidget::Ready);
        QCOMPARE(picker.size(), QSize(250, 380));
        QCOMPARE(picker.repeatString(), QStringLiteral("0"));
        QCOMPARE(panelProperty(picker, "qtInputDTSRepeat").toString(), QString());
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2);

        picker.setSelectedRepeatString(QModelIndex(), QStringLiteral("w001"));
        QCOMPARE(picker.sent, QStringList({ "qtInputDTSRepeat=-", "qtWindowGotFocus=0", "qtInputDTSRepeat=w001" }));

        QLineEdit edit;
        picker.repeatStringUpdated(QStringLiteral("d002")); // no line edit: nothing
        picker.setAssociatedLineEdit(&edit);
        picker.repeatStringUpdated(QStringLiteral("d002"));
        QCOMPARE(edit.text(), QStringLiteral("d002"));
        picker.repeatStringUpdated(QString());
        QCOMPARE(edit.text(), QString());

        // The panel builds a rule that the shared repeat helpers read: every 3 days.
        QQuickItem* root = picker.view()->rootObject();
        root->setProperty("unit", 1);
        root->setProperty("interval", 3);
        QVERIFY(QMetaObject::invokeMethod(root, "changed"));
        QCOMPARE(edit.text(), QStringLiteral("d03"));
        QVERIFY2(KyHelper::readableStringFromRepeatString(edit.text()).contains(QLatin1Char('3')),
                 qPrintable(KyHelper::readableStringFromRepeatString(edit.text())));
        // A preset of that rule shows it again in the panel.
        picker.setSelectedRepeatString(QModelIndex(), edit.text());
        QCOMPARE(root->property("unit").toInt(), 1);
        QCOMPARE(root->property("interval").toInt(), 3);
    }
};

MERIVON_TEST_MAIN(TestNuProtectionLevelInspector)
#include "tst_nuprotectionlevelinspector.moc"
