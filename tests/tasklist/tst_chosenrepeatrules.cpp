// TEST_ZONES: Europe/Berlin America/New_York
// TEST_TIMEOUT: 300
// A repeat rule chosen in the row editor repeats: the task shows on the days of its series.
#include "fixedclock.h"
#include "fixturetree.h"
#include "quickitems.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "panels/nurepeatinspector.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kystoreddates.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWidget>

#include <memory>

namespace {

// Wednesday 16 December 2026, 10:00.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Reviewed tomorrow, Thursday 17 December, with no start date.
const char* const kFixture = R"(
project Home  uid=pH
  task Water the plants  uid=tPlants  review=2026-12-17T08:00
)";

const int kToday = 6; // the long bar's today segment

// The row editor is open when its title field shows.
QLineEdit* openTitle(NuActionTreeWidget* tree)
{
    // Item views parent their editors to the viewport, so the search starts there. It may find
    // several title fields, and the hidden ones are passed over.
    for (QLineEdit* field : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
        if (field->isVisible())
            return field;
    }
    // Null means no row is being edited. The test relies on it both ways: a field must be found
    // after edit() and none after Return.
    return nullptr;
}

// Collects the uid column of the model's top-level rows in display order; child rows are not
// visited.
QStringList shownUids(NuActionDockWidget& pane)
{
    // Loading is finished first, so the row count below covers the whole list rather than a part
    // of it.
    pane.actionModel()->finishLoading();
    QStringList uids;
    ActionModel* model = pane.actionModel();
    for (int row = 0; row < model->rowCount(); ++row)
        uids << model->index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

} // namespace

// Each data row runs one full pass: pick a rule in the editor, check the fields before saving,
// check the stored row, then move the clock to three days and look for the task in the list.
class TestChosenRepeatRules : public QObject
{
    Q_OBJECT

    // Today's segment of Review Next Steps on the given day.
    QStringList todayOn(NuActionDockWidget& pane, const QDate& day)
    {
        // The clock moves before the reload, so the list is built with the given day as today. It
        // stays there until the next call or cleanup().
        KyClock::setFixedDateTime(QDateTime(day, QTime(10, 0)));
        pane.reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        pane.dateSegmentControl()->setSegmentSelected(kToday, true, true);
        return shownUids(pane);
    }

private slots:
    void init() { FixedClock::start(kNow); }
    // Runs after every data row, even a failed one, so a day set by todayOn() does not carry over.
    void cleanup() { FixedClock::stop(); }

    // In the row editor: Repeat, then Daily or Weekly in the picker, then Return.
    void aChosenRuleRepeats_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<QDate>("notOn");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toUtf8();
            // Thursday is the start's weekday: the weekly rule takes it.
            QTest::addRow("daily, %s", name.constData())
                << driver << "unit1" << "d01" << QDate(2026, 12, 18) << QDate(2026, 12, 16);
            // The fifth of the seven digits is set, matching index 4 of the picker's weekdays:
            // Thursday when counting from Monday. From 17 December the next turn is 17 + 7 = 24,
            // and Wednesday the 23rd must stay empty. A daily series has no such gap, so its empty
            // day is the 16th, before the start.
            QTest::addRow("weekly, %s", name.constData())
                << driver << "unit2" << "w01-0000100" << QDate(2026, 12, 24) << QDate(2026, 12, 23);
        }
    }
    void aChosenRuleRepeats()
    {
        QFETCH(QString, unit);
        QFETCH(QString, rule);
        QFETCH(QDate, next);
        QFETCH(QDate, notOn);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuActionDockWidget pane(tdb.db());
        pane.resize(1000, 700);
        pane.show();
        QApplication::setActiveWindow(&pane);
        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        tree->edit(pane.actionModel()->indexForUID(QStringLiteral("tPlants")));
        QLineEdit* title = openTitle(tree);
        QVERIFY(title);
        // The other fields of the row are looked up under this parent, which keeps the search to
        // the row being edited.
        QWidget* editor = title->parentWidget();

        NuRepeatInspector* picker = tree->actionDelegate()->repeatPicker();
        QTest::mouseClick(editor->findChild<KyActionBarButton*>(QStringLiteral("repeatPopUpButton")), Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QQuickItem* choice = QuickItems::find(picker->view()->rootObject(), unit);
        QVERIFY(choice);
        // The image is dropped; the call is made because it renders the scene, so the choice has
        // its final place and size before the click point is worked out.
        picker->view()->grabFramebuffer();
        QTest::mouseClick(picker->view(), Qt::LeftButton, Qt::NoModifier,
                          choice->mapToScene(QPointF(choice->width() / 2, choice->height() / 2)).toPoint());
        // The rule is already in the field while the picker is still open, before Done is clicked.
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("repeatEdit"))->text(), rule);
        // The start the series takes is the review date, shown with the rule.
        const QString review = TestSql::value(tdb.db(), "select review_dt from nuitems where uid='tPlants'").toString();
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("dateLineEdit2"))->text(), review);
        QVERIFY2(editor->findChild<QLabel*>(QStringLiteral("repeatHRLabel"))->text().startsWith(
                     QStringLiteral("Start: ") + KyStoredDates::toLocaleText(review)),
                 qPrintable(editor->findChild<QLabel*>(QStringLiteral("repeatHRLabel"))->text()));
        // The picker shows the rule it holds now, the weekday taken included.
        QCOMPARE(picker->view()->rootObject()->property("weekdays").toList().value(4).toBool(),
                 rule.startsWith(QLatin1Char('w')));
        QQuickItem* done = QuickItems::find(picker->view()->rootObject(), QStringLiteral("done"));
        QVERIFY(done);
        QTest::mouseClick(picker->view(), Qt::LeftButton, Qt::NoModifier,
                          done->mapToScene(QPointF(done->width() / 2, done->height() / 2)).toPoint());
        // Closing may need the event loop, so this polls. Return is sent to the title only once
        // the picker is gone.
        QTRY_VERIFY(!picker->isVisible());
        QTest::keyClick(title, Qt::Key_Return);
        // The row is read from the database only after the editor has closed.
        QTRY_VERIFY(!openTitle(tree));

        const QVariantList stored =
            TestSql::row(tdb.db(), "select repeat, start_dt from nuitems where uid='tPlants'");
        QCOMPARE(stored.value(0).toString(), rule);
        // The fixture gave no start date, so this value comes from choosing the rule; it equals
        // the review date's stored text exactly.
        QCOMPARE(stored.value(1).toString(), review);

        // The start day itself counts as a day of the series. For the daily rule the clock then
        // goes back to the 16th before going on to the 18th.
        QVERIFY(todayOn(pane, QDate(2026, 12, 17)).contains(QStringLiteral("tPlants")));
        QVERIFY(!todayOn(pane, notOn).contains(QStringLiteral("tPlants")));
        QVERIFY(todayOn(pane, next).contains(QStringLiteral("tPlants")));
    }
};

MERIVON_TEST_MAIN(TestChosenRepeatRules)
#include "tst_chosenrepeatrules.moc"
