// TEST_ZONES: UTC Asia/Kolkata America/New_York
#include <QLineEdit>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>

#include "panels/nucalendarinspector.h"
#include "storage/kyhelper.h"
#include "testenvironment.h"

namespace {
// Records every property the picker hands its panel, in order, and the root methods it calls.
class RecordingCalendar : public NuCalendarInspector
{
public:
    QStringList sent;
    void setPanelProperty(const QString& name, const QVariant& value) override
    {
        sent << name + QLatin1Char('=') + value.toString();
        NuCalendarInspector::setPanelProperty(name, value);
    }
};

QVariant panelProperty(NuPickerPopOver& picker, const char* name)
{
    return picker.view()->rootContext()->contextProperty(QString::fromLatin1(name));
}
} // namespace

class TestNuCalendarInspector : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        NuCalendarInspector picker;
        QCOMPARE(picker.view()->status(), QQuickWidget::Ready);
        QCOMPARE(picker.size(), QSize(400, 255));
        QCOMPARE(picker.sizeForPopOver(), QSize(400, 255));
        QCOMPARE(panelProperty(picker, "qtSqlDTS1").toString(), QString());
        QCOMPARE(panelProperty(picker, "qtPickerDirection").toInt(), 2);
        QCOMPARE(panelProperty(picker, "QtHandler").value<QObject*>(), &picker);
        QVERIFY(!picker.isLoading());
    }

    void presetSendsPlaceholdersThenLocalTimes()
    {
        RecordingCalendar picker;
        QStandardItemModel model(3, 1);
        picker.setSelectedDates(model.index(0, 0), QStringLiteral("2026-12-14 09:30:00 +0000"), QString(),
                                QStringLiteral("2026-12-20 00:00:00 +0530"));
        const QString review = KyHelper::sqlDateToLocaleAdjustedDate(QStringLiteral("2026-12-14 09:30:00 +0000"));
        QVERIFY(!review.isEmpty());
        QCOMPARE(picker.sent,
                 QStringList({ "qtSqlDTS1=-", "qtSqlDTS2=-", "qtSqlDTS3=-", "qtWindowGotFocus=0", "qtSqlDTS1=" + review,
                               "qtSqlDTS2=",
                               "qtSqlDTS3=" + KyHelper::sqlDateToLocaleAdjustedDate("2026-12-20 00:00:00 +0530") }));
        // The panel read them when it was told the preset was complete.
        QCOMPARE(picker.view()->rootObject()->property("values").toStringList().value(0), review);
        // A text of another length gives an empty property.
        picker.sent.clear();
        picker.setSelectedDates(model.index(0, 0), QStringLiteral("2026-12-14"), QStringLiteral("garbage"), QString());
        QCOMPARE(picker.sent.mid(4, 3), QStringList({ "qtSqlDTS1=", "qtSqlDTS2=", "qtSqlDTS3=" }));
    }

    void nextReviewDateIsSelectedOnlyForANewRow()
    {
        NuCalendarInspector picker;
        QStandardItemModel model(3, 1);
        QQuickItem* root = picker.view()->rootObject();
        QVERIFY(root);
        auto presetWithFieldOnStart = [&](const QModelIndex& index) {
            root->setProperty("field", 1);
            picker.setSelectedDates(index, QString(), QString(), QString());
            return root->property("field").toInt();
        };
        QCOMPARE(presetWithFieldOnStart(model.index(0, 0)), 0); // first preset: a new row
        QCOMPARE(presetWithFieldOnStart(model.index(0, 0)), 1); // same row
        QCOMPARE(presetWithFieldOnStart(model.index(1, 0)), 0); // another row
        // A row of a replaced model is never the same row.
        QStandardItemModel other(3, 1);
        QCOMPARE(presetWithFieldOnStart(other.index(1, 0)), 0);
        QCOMPARE(presetWithFieldOnStart(other.index(1, 0)), 1);
    }

    void picksReachTheLineEdits()
    {
        NuCalendarInspector picker;
        QLineEdit review, start, due;
        // Without line edits nothing is written and nothing fails.
        picker.dateSelected(QStringLiteral("2026-12-24 00:00:00 +0100"));

        picker.setAssociatedLineEdit(&review, &start, &due);
        picker.dateSelected(QStringLiteral("2026-12-24 00:00:00 +0100"));
        // The locale's short date with all four digits of the year.
        QCOMPARE(review.text(), NuCalendarInspector::editorDateText(QStringLiteral("2026-12-24 00:00:00 +0100")));
        QVERIFY2(review.text().contains(QStringLiteral("2026")), qPrintable(review.text()));
        QVERIFY(!review.text().isEmpty());
        // Start and due keep the text as passed, offset included.
        picker.startDateSelected(QStringLiteral("2026-12-01 00:00:00 +0530"));
        QCOMPARE(start.text(), QStringLiteral("2026-12-01 00:00:00 +0530"));
        picker.dueDateSelected(QStringLiteral("2027-01-31 18:00:00 -0330"));
        QCOMPARE(due.text(), QStringLiteral("2027-01-31 18:00:00 -0330"));
        // Empty texts clear.
        picker.dateSelected(QString());
        QCOMPARE(review.text(), QString());
        picker.startDateSelected(QString());
        QCOMPARE(start.text(), QString());

        // The panel's own pick travels through the handler as stored date text with the local offset.
        QQuickItem* root = picker.view()->rootObject();
        root->setProperty("field", 2);
        QVERIFY(QMetaObject::invokeMethod(root, "pick", Q_ARG(QVariant, QVariant::fromValue(QDate(2027, 3, 5).startOfDay()))));
        QVERIFY2(due.text().startsWith(QStringLiteral("2027-03-05 00:00:00 ")), qPrintable(due.text()));
        QCOMPARE(due.text().length(), 25);
    }

    void nothingReachesTheEditorWhileLoading()
    {
        // A panel that reports a date from its preset hook: the report is dropped.
        struct Chatty : NuCalendarInspector
        {
            void setPanelProperty(const QString& name, const QVariant& value) override
            {
                NuCalendarInspector::setPanelProperty(name, value);
                if (name == QLatin1String("qtSqlDTS3") && value.toString() != QLatin1String("-"))
                    dateSelected(QStringLiteral("2026-01-01 00:00:00 +0000"));
            }
        } picker;
        QLineEdit review, start, due;
        review.setText(QStringLiteral("kept"));
        picker.setAssociatedLineEdit(&review, &start, &due);
        QStandardItemModel model(1, 1);
        picker.setSelectedDates(model.index(0, 0), QString(), QString(), QString());
        QCOMPARE(review.text(), QStringLiteral("kept"));
        QVERIFY(!picker.isLoading());
    }
};

MERIVON_TEST_MAIN(TestNuCalendarInspector)
#include "tst_nucalendarinspector.moc"
