// TEST_ZONES: UTC Asia/Kolkata
// The in-place task editor of the task rows, in a real task view over a task model.
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "../models/modelundertest.h"

#include "models/contextmodel.h"
#include "panels/nucalendarinspector.h"
#include "panels/nucontextinspector.h"
#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "storage/kyhelper.h"
#include "storage/kystoreddates.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kytokenizedlineedit.h"
#include "widgets/nuactiondetailsviewdelegate.h"
#include "widgets/nutaskeditor.h"
#include "storage/kyclock.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTextEdit>

namespace {
// Task T carries what the tests change or must leave alone: a review time, level 1, one plain link
// to cHome and one link to cBob in role R. T2 has no dates and no duration, and cOffice starts
// without a link, so a test can add it and see the difference.
const char* const kFixture = R"(
    task Call the printer  uid=T project='GLOBAL INBOX' review=2026-12-14T10:30 level=1 progresspercent=0
      link cHome
      link cBob  role=R
    task Second task  uid=T2 project='GLOBAL INBOX'
    context Home  uid=cHome
    context Bob  uid=cBob
    context Office  uid=cOffice
)";

// Joins a shown view, a task model and the view's own delegate, so that a test goes through the
// same editor as a user. The order of use is row(), open(), then field() and save(): the last two
// dereference the editor that open() stored.
struct EditorView
{
    // Shown at a fixed size by the constructor, because the layout tests compare pixel positions
    // and need real geometry.
    NuActionTreeWidget view;
    ModelUnderTest tasks;
    // Borrowed from the view. The cast gives null if the view's item delegate has another type.
    NuActionDetailsViewDelegate* delegate = nullptr;
    // Set by open() and not reset when the editor closes, so fetch no field after a close without
    // opening again.
    QWidget* editor = nullptr;

    explicit EditorView(QSqlDatabase db)
        : tasks(db, QStringLiteral("GLOBAL INBOX"))
    {
        view.setModel(tasks.model.get());
        view.resize(900, 500);
        view.show();
        delegate = qobject_cast<NuActionDetailsViewDelegate*>(view.itemDelegate());
    }
    QModelIndex row(const char* uid) const { return tasks->indexForUID(QString::fromLatin1(uid)); }
    // Makes the row current, starts editing and looks up the widget that appeared. If the view
    // reports no index widget for the row, the frame named "editorframe" under the viewport is
    // taken instead. False means that neither was found, and field() and save() must not be called
    // then.
    bool open(const QModelIndex& index)
    {
        view.setCurrentIndex(index);
        view.edit(index);
        editor = view.indexWidget(index);
        if (!editor)
            editor = view.viewport()->findChild<QFrame*>(QStringLiteral("editorframe"));
        return editor != nullptr;
    }
    // Finds a child by both type and object name, at any depth below the editor. A wrong name or
    // type gives null, so a renamed widget shows up here and not at compile time.
    template <class T>
    T* field(const char* name) const
    {
        return editor->findChild<T*>(QString::fromLatin1(name));
    }
    // Calls the delegate directly and bypasses the view's commit and close, so the editor stays
    // open and a test can go on using its fields after saving.
    void save(const QModelIndex& index) { delegate->setModelData(editor, tasks.model.get(), index); }
};
} // namespace

// The slots build their own database, view and editor, so they do not depend on each other's rows.
// State that outlives a slot needs explicit care: settings are cleared in init(), while the fixed
// clock and the default locale are put back by scope guards in the tests that change them.
class TestNuTaskEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so settings left
    // by one row do not reach the next.
    void init() { TestEnvironment::clearSettings(); }

    void everyFieldIsEditedAndSaved_data() { TestDatabase::addDriverColumn(); }
    void everyFieldIsEditedAndSaved()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        EditorView e(db);
        const QModelIndex index = e.row("T");
        QVERIFY(index.isValid());
        QVERIFY(e.open(index));

        // Loaded: every field shows the stored task.
        auto* title = e.field<QLineEdit>("titleLineEdit");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Call the printer"));
        // The whole title is selected on opening, so the first key typed replaces it.
        QCOMPARE(title->selectedText(), QStringLiteral("Call the printer"));
        auto* contexts = e.field<KyTokenizedLineEdit>("contextLineEdit");
        // One token for each link line of the fixture: Home without a role and Bob with role R.
        QCOMPARE(contexts->tokenList().size(), 2);
        auto* review = e.field<QLineEdit>("dateLineEdit");
        // The expected text comes from the same formatter as the field's, so the comparison holds
        // in whichever time zone the test runs.
        QCOMPARE(review->text(), NuCalendarInspector::editorDateText(QStringLiteral("2026-12-14 10:30:00 +0000")));
        QCOMPARE(e.field<QLabel>("protectionLevelHRLabel")->text(), NuTaskEditor::levelText(1));
        // A stored progress of 0 is shown as an empty field, not as "0".
        QCOMPARE(e.field<QLineEdit>("progressLineEdit")->text(), QString());

        // Opening and leaving without a change writes nothing.
        TestSql::clearChangeLog(db);
        e.save(index);
        // The review field shows a date without its time, while the row holds 10:30. A save that
        // wrote back the fields without looking for a change would move the review to midnight and
        // fail here.
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // Every field, through its own control.
        title->setText(QStringLiteral("Call the printer about the quote"));
        e.field<QTextEdit>("commentTextEdit")->setPlainText(QStringLiteral("Ask for the 'discount'."));
        review->setText(NuCalendarInspector::editorDateText(QStringLiteral("2027-01-15 12:00:00 +0000")));
        // Start and due come before the repeat rule below, because the summary is built from all
        // three and a rule chosen without a start would bring in a start of its own.
        e.delegate->calendarPicker()->startDateSelected(QStringLiteral("2027-01-10 00:00:00 +0000"));
        e.delegate->calendarPicker()->dueDateSelected(QStringLiteral("2027-01-20 00:00:00 +0000"));
        // The readable form is made from a duration string, typed into the field, and compared
        // after the save with the model's value put through the same function.
        const QString duration = KyHelper::readableStringFromDurationString(QStringLiteral("0:2:30"), true);
        e.field<QLineEdit>("durationLineEdit")->setText(duration);
        e.delegate->protectionLevelPicker()->protectionLevelSelected(3);
        // Refreshes the texts derived from the fields, such as the level label checked next.
        e.view.editorUpdateCalculations();
        QCOMPARE(e.field<QLabel>("protectionLevelHRLabel")->text(), NuTaskEditor::levelText(3));
        e.delegate->repeatPicker()->repeatStringUpdated(QStringLiteral("d03"));
        QCOMPARE(e.field<QLabel>("repeatHRLabel")->text(),
                 KyHelper::readableStringFromRepeatInfo("2027-01-10 00:00:00 +0000", "d03", "2027-01-20 00:00:00 +0000"));
        e.field<QLineEdit>("locationLineEdit")->setText(QStringLiteral("Print shop"));
        e.field<QLineEdit>("progressLineEdit")->setText(QStringLiteral("40"));
        // Contexts: Bob's R pill removed, Office added.
        QList<QStringList> tokens = contexts->tokenList();
        // A token starts with the context uid and its role, and the lookup matches on both.
        // removeAt() needs a valid position, which the fixture's R link for Bob provides.
        tokens.removeAt(KyHelper::contextTokenListContainsEntryAt(tokens, { "cBob", "R" }));
        tokens.append({ "cOffice", "", "Office" });
        // tokens is a copy, so removing and appending change nothing in the editor until the list
        // is set back.
        contexts->setTokenList(tokens);

        // Cleared here so that the count at the end covers this save alone. The nine columns read
        // back below plus the duration make 10 updates; the link removed for Bob and the one added
        // for Office make the other 2.
        TestSql::clearChangeLog(db);
        // Open to every level: the task stays counted at its new level.
        LibraryBeside library(db, 99);
        // The counts before the save give the later ones their meaning: Office goes from 0 to 1
        // and Bob from 1 to 0.
        QCOMPARE(library.count("cOffice"), 0);
        QCOMPARE(library.count("cBob"), 1);
        // The spy has to exist before the save, since it records only signals emitted after its
        // construction.
        QSignalSpy scope(e.delegate, &NuActionDetailsViewDelegate::scopeBarNeedsReloadForContexts);
        e.save(index);
        const QVariantList stored = TestSql::row(
            db, "select name, comment, review_dt, start_dt, end_dt, protectionlevel, repeat, location, progresspercent "
                "from nuitems where uid='T'");
        QCOMPARE(stored.value(0).toString(), QStringLiteral("Call the printer about the quote"));
        QCOMPARE(stored.value(1).toString(), QStringLiteral("Ask for the 'discount'."));
        // The typed date is read as local midnight and stored in UTC, so the stored day depends on
        // the zone. 15 January stays 2027-01-15 in UTC but becomes 2027-01-14 18:30 in
        // Asia/Kolkata; the shortened prefix accepts both, and the next check compares the day as
        // shown.
        QVERIFY2(stored.value(2).toString().startsWith(QStringLiteral("2027-01-1")), qPrintable(stored.value(2).toString()));
        QCOMPARE(NuCalendarInspector::editorDateText(stored.value(2).toString()), review->text());
        QCOMPARE(stored.value(3).toString(), QStringLiteral("2027-01-10 00:00:00 +0000"));
        QCOMPARE(stored.value(4).toString(), QStringLiteral("2027-01-20 00:00:00 +0000"));
        QCOMPARE(stored.value(5).toInt(), 3);
        QCOMPARE(stored.value(6).toString(), QStringLiteral("d03"));
        QCOMPARE(stored.value(7).toString(), QStringLiteral("Print shop"));
        QCOMPARE(stored.value(8).toInt(), 40);
        QCOMPARE(KyHelper::readableStringFromDurationString(index.siblingAtColumn(21).data().toString(), true), duration);
        // The sort order makes the comparison independent of the order in which the links were
        // written.
        QCOMPARE(TestSql::column(db, "select contextuid from nuitemcontext where itemuid='T' order by contextuid"),
                 QStringList({ "cHome", "cOffice" }));
        // The library counts the task under the context it gained, no more under the one it lost.
        QCOMPARE(library.count("cOffice"), 1);
        QCOMPARE(library.count("cBob"), 0);
        QCOMPARE(library.count("cHome"), 1);
        // Two links changed, yet the scope bar is told once for the whole save.
        QCOMPARE(scope.count(), 1);
        // One update per changed column plus the two link rows.
        QCOMPARE(TestSql::changeLog(db).size(), 10 + 2);
    }

    void theEditedRowIsLaidOutExpanded()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        const QModelIndex first = e.tasks->index(0, 0);
        const QModelIndex second = e.tasks->index(1, 0);
        // The closed height is taken before opening, because the checks below measure growth from
        // 42 and the return to it.
        QCOMPARE(e.view.visualRect(first).height(), 42);
        QVERIFY(e.open(first));
        // The row may grow only after events have run, so the check is repeated until it holds or
        // times out.
        QTRY_VERIFY(e.view.visualRect(first).height() > 42);
        // The editor, and the date line at its bottom, stay above the next row.
        QTRY_VERIFY2(e.view.visualRect(second).top() > e.view.visualRect(first).bottom(),
                     qPrintable(QStringLiteral("%1 %2 %3").arg(e.view.visualRect(first).top()).arg(e.view.visualRect(first).bottom()).arg(e.view.visualRect(second).top())));
        QWidget* dateLine = e.field<QWidget>("dateLineEdit");
        QVERIFY(e.editor->geometry().bottom() <= e.view.visualRect(second).top());
        // The field's own coordinates are relative to its parent. Mapping the point just below it
        // into the viewport puts it in the same coordinates as visualRect().
        QVERIFY(dateLine->mapTo(e.view.viewport(), QPoint(0, dateLine->height())).y()
                <= e.view.visualRect(second).top());
        // Closed again, the row returns to its own height.
        emit e.delegate->closeEditor(e.editor, QAbstractItemDelegate::NoHint);
        QTRY_COMPARE(e.view.visualRect(first).height(), 42);
    }

    // Lays the open editor out twice, once by a direct call and once through a resize of the view.
    // Neither may load the stored values again, as that would overwrite what was typed.
    void aRelayoutLeavesTheUsersTypingAlone()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        const QModelIndex index = e.row("T");
        QVERIFY(e.open(index));
        auto* title = e.field<QLineEdit>("titleLineEdit");
        auto* location = e.field<QLineEdit>("locationLineEdit");
        title->setText(QStringLiteral("Typed title"));
        location->setFocus();
        location->setText(QStringLiteral("Typed place"));
        QStyleOptionViewItem option;
        option.rect = e.view.visualRect(index);
        e.delegate->updateEditorGeometry(e.editor, option, index);
        e.view.resize(820, 500);
        // Lets the layout work queued by the resize run before the fields are read.
        QCoreApplication::processEvents();
        QCOMPARE(title->text(), QStringLiteral("Typed title"));
        QCOMPARE(location->text(), QStringLiteral("Typed place"));
        // Opening selects the title, so a selection here would mean that the opening steps had run
        // again while the user was typing elsewhere.
        QVERIFY(!title->hasSelectedText());
    }

    void theLevelLabelShowsItsWholeText()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        QVERIFY(e.open(e.row("T")));
        auto* label = e.field<QLabel>("protectionLevelHRLabel");
        auto* level = e.field<QLineEdit>("protectionLevelEdit");
        // The label reaches past the row's right edge: the text must fit inside the row's card.
        auto fits = [&] {
            // Room is counted from the label's left edge to 6 pixels before the editor's right
            // edge, not from the label's width, which reaches further. With an editor 800 wide and
            // a label at x 650, the text may take 144 pixels.
            const int room = e.editor->width() - 6 - label->x();
            const int width = QFontMetrics(label->font()).horizontalAdvance(label->text());
            return width <= room;
        };
        QCOMPARE(label->text(), NuTaskEditor::levelText(1));
        QVERIFY2(fits(), qPrintable(label->font().toString()));
        // The size stays at 10 pixels: a long text has to fit by being narrowed, not by becoming
        // smaller.
        QCOMPARE(label->font().pixelSize(), 10);
        // A level picked later, and a narrower view, show whole too.
        level->setText(QStringLiteral("0"));
        e.delegate->updateCalculations(e.editor);
        QVERIFY(fits());
        // With the text for level 0 the font is back at its normal stretch, so a narrowing made
        // for a longer text must be undone when it is no longer needed.
        QVERIFY(label->font().stretch() == QFont::AnyStretch || label->font().stretch() == QFont::Unstretched);
        level->setText(QStringLiteral("1"));
        e.delegate->updateCalculations(e.editor);
        QVERIFY(fits());
        // The room shrinks with the view while the text stays the same, so the fit has to be
        // worked out again on a resize and not just when the level changes.
        e.view.resize(700, 500);
        QCoreApplication::processEvents();
        QVERIFY(fits());
    }

    void theRepeatSummaryShowsWhole()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        const QModelIndex index = e.row("T");
        // Widened before opening, so that the editor has the width the summary is meant to use.
        e.view.setColumnWidth(0, 860);
        QVERIFY(e.open(index));
        QStyleOptionViewItem option;
        option.rect = e.view.visualRect(index);
        e.delegate->updateEditorGeometry(e.editor, option, index);
        auto* label = e.field<QLabel>("repeatHRLabel");
        QVERIFY2(label->width() > 300, qPrintable(QString::number(e.editor->width())));
        // Unlike dateLineEdit, which holds the date as the user reads it, these two fields hold
        // the stored UTC form.
        e.field<QLineEdit>("dateLineEdit2")->setText(QStringLiteral("2026-12-15 00:00:00 +0000"));
        e.field<QLineEdit>("dateLineEdit3")->setText(QStringLiteral("2026-12-24 00:00:00 +0000"));
        // Setting the text skips the picker, so the summary changes only with the
        // updateCalculations() call that follows. The rule is a long one, every second week on
        // Monday and Wednesday.
        e.field<QLineEdit>("repeatEdit")->setText(QStringLiteral("w02-0101000"));
        e.delegate->updateCalculations(e.editor);
        // Makes sure the text measured next includes the due part, as a shorter summary would fit
        // too easily.
        QVERIFY(label->text().contains(QStringLiteral("Due")));
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(label->text()).arg(label->width())));
        QCOMPARE(label->font().pixelSize(), 10);
    }

    void theDurationHintShowsWholeBesideItsClearButton()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        // T2 has no duration, which leaves the field empty and its hint visible.
        QVERIFY(e.open(e.row("T2")));
        auto* duration = e.field<QLineEdit>("durationLineEdit");
        auto* clear = e.field<QWidget>("durationLineClearButton");
        QCOMPARE(duration->text(), QString());
        // The clear button lies over the field's right end; the hint ends before it.
        const QRect content = duration->contentsRect();
        // Counts from the start of the field's content to one pixel before the clear button, as
        // text under the button would be hidden even though it lies inside the field.
        const int room = clear->x() - duration->x() - content.left() - 1;
        QVERIFY2(QFontMetrics(duration->font()).horizontalAdvance(duration->placeholderText()) <= room,
                 qPrintable(duration->font().toString()));
        QCOMPARE(duration->font().pixelSize(), 10);
        // Typed text is shown in the field's own width.
        duration->setText(QStringLiteral("1.5"));
        QVERIFY(duration->font().stretch() == QFont::AnyStretch || duration->font().stretch() == QFont::Unstretched);
        // The narrowing belongs to the hint alone: it goes when text is typed and has to come back
        // once the field is empty again.
        duration->clear();
        QVERIFY(QFontMetrics(duration->font()).horizontalAdvance(duration->placeholderText()) <= room);
    }

    void typedDatesKeepTheirYearAndOffset()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Old task  uid=T project='GLOBAL INBOX' review=1999-06-08T12:00");
        EditorView e(db);
        const QModelIndex index = e.row("T");
        QVERIFY(e.open(index));
        auto* review = e.field<QLineEdit>("dateLineEdit");
        // The year is shown with four digits. A two-digit 99 could be read back in another century
        // when the text is saved.
        QVERIFY2(review->text().contains(QStringLiteral("1999")), qPrintable(review->text()));
        review->setText(NuCalendarInspector::editorDateText(QStringLiteral("1999-06-09 12:00:00 +0000")));
        e.save(index);
        const QString stored = TestSql::value(db, "select review_dt from nuitems where uid='T'").toString();
        // Local midnight, read with the zone's whole offset (minutes included) and kept in UTC.
        const QDateTime midnight(QDate(1999, 6, 9), QTime(0, 0));
        // In Asia/Kolkata, 9 June 1999 at 00:00 is stored as 1999-06-08 18:30:00 +0000. Dropping
        // the half hour of the offset would give 19:00 and fail.
        QCOMPARE(stored, midnight.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000"));
        QCOMPARE(KyStoredDates::read(stored), midnight);
    }

    // A repeating rule chosen for a task without a start gives it one, so the series has a
    // first occurrence; a weekly rule chosen without a weekday takes the start's.
    void aChosenRuleGetsAStart_data()
    {
        // The uid names the task to open and chosen is what the picker reports; rule and start are
        // what the editor must show and store afterwards.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("start");
        const QString review = QStringLiteral("2026-12-17 08:00:00 +0000"); // a Thursday
        // Wednesday 16 December 2026, 10:00 local, to the minute.
        const QString now = QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toUTC().toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        const QString started = QStringLiteral("2026-12-01 09:00:00 +0000"); // a Tuesday
        QTest::newRow("daily, the review date") << "R" << "d01" << "d01" << review;
        // The seven digits are weekday flags that begin with Sunday, so Thursday sets the fifth:
        // 0000100.
        QTest::newRow("weekly, the review date and its weekday") << "R" << "w01-0000000" << "w01-0000100" << review;
        QTest::newRow("every 2 days, no review date: now") << "U" << "d02" << "d02" << now;
        QTest::newRow("weekly, no review date: today's weekday") << "U" << "w01-0000000" << "w01-0001000" << now;
        // This task has a Thursday review date as well, but its Tuesday start decides: the third
        // flag is set and the start stays as it was.
        QTest::newRow("weekly, the start's own weekday") << "S" << "w02-0000000" << "w02-0010000" << started;
        // Monday and Friday are kept although the start taken from the review date is a Thursday.
        QTest::newRow("a weekday chosen is kept") << "R" << "w01-0100010" << "w01-0100010" << review;
        QTest::newRow("monthly keeps its start") << "S" << "m01-0-14" << "m01-0-14" << started;
        QTest::newRow("never: no start") << "R" << "0" << "0" << QString();
    }
    void aChosenRuleGetsAStart()
    {
        QFETCH(QString, uid);
        QFETCH(QString, chosen);
        QFETCH(QString, rule);
        QFETCH(QString, start);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, R"(
            task Reviewed  uid=R project='GLOBAL INBOX' review=2026-12-17T08:00
            task Undated  uid=U project='GLOBAL INBOX'
            task Started  uid=S project='GLOBAL INBOX' start=2026-12-01T09:00 review=2026-12-17T08:00
        )");
        // The 42 seconds are there to be dropped: the expected start is 10:00:00 local, which is
        // 04:30:00 UTC in Asia/Kolkata.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 42)));
        // A null date and time gives the real clock back. The guard does so even when a failed
        // check leaves the function early.
        const auto realTime = qScopeGuard([] { KyClock::setFixedDateTime(QDateTime()); });
        EditorView e(db);
        const QModelIndex index = e.row(uid.toLatin1().constData());
        QVERIFY(e.open(index));
        e.delegate->repeatPicker()->repeatStringUpdated(chosen);
        QCOMPARE(e.field<QLineEdit>("repeatEdit")->text(), rule);
        QCOMPARE(e.field<QLineEdit>("dateLineEdit2")->text(), start);
        // The start shows where the rule shows, and in the date picker.
        QCOMPARE(e.field<QLabel>("repeatHRLabel")->text(), KyHelper::readableStringFromRepeatInfo(start, rule, QString()));
        // The entry at position 1 of the picker's values is the start, in local wall time and not
        // in the stored UTC form.
        QCOMPARE(e.delegate->calendarPicker()->view()->rootObject()->property("values").toStringList().value(1),
                 KyStoredDates::toLocalWallTime(start));
        // The picker shows a weekday it took.
        if (chosen != rule)
            QCOMPARE(e.delegate->repeatPicker()->repeatString(), rule);
        e.save(index);
        const QVariantList stored = TestSql::row(db, "select repeat, start_dt from nuitems where uid=?", { uid });
        QCOMPARE(stored.value(0).toString(), rule);
        QCOMPARE(stored.value(1).toString(), start);
    }

    // A rule received without a start (from a phone, an older version) stays as it came
    // when its task is only opened and left.
    void aStoredRuleIsLeftAsItCame()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Received  uid=T project='GLOBAL INBOX' review=2026-12-17T08:00 repeat=w01-0000000");
        EditorView e(db);
        const QModelIndex index = e.row("T");
        // Choosing this same rule in the picker would fill in Thursday and a start from the review
        // date. Loading it must not take that path, so the fields below show the rule without a
        // weekday and no start.
        QVERIFY(e.open(index));
        QCOMPARE(e.field<QLineEdit>("repeatEdit")->text(), QStringLiteral("w01-0000000"));
        QCOMPARE(e.field<QLineEdit>("dateLineEdit2")->text(), QString());
        TestSql::clearChangeLog(db);
        e.save(index);
        QCOMPARE(TestSql::changeLog(db), QStringList());
    }

    // A typed review date that does not read is kept in its field with a note of the forms
    // that do; nothing is written for it until it reads, and the editor stays open.
    void aTypedDateThatDoesNotReadIsKept_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a weekday") << "en_US" << "friday";
        // The locale is part of the case: this order of month and day is no form of the C locale,
        // though it is usual in en_US.
        QTest::newRow("a month-first date in the C locale") << "C" << "12/19/26";
        // The date part alone would read. An impossible hour makes the whole text unreadable, so
        // the date is not taken without its time.
        QTest::newRow("a time that does not read") << "en_US" << "2026-12-19 25:00";
    }
    void aTypedDateThatDoesNotReadIsKept()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        // A default-constructed QLocale is the current default, so it has to be taken before the
        // next line replaces it for the whole process.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        EditorView e(db);
        const QModelIndex index = e.row("T");
        QVERIFY(e.open(index));
        auto* title = e.field<QLineEdit>("titleLineEdit");
        auto* review = e.field<QLineEdit>("dateLineEdit");
        const QString storedReview = TestSql::value(db, "select review_dt from nuitems where uid='T'").toString();
        // A second, valid change shows that one unreadable date does not hold back the other
        // fields.
        title->setText(QStringLiteral("Call the printer today"));
        review->selectAll();
        // Real key presses are used, with Return after them, so that the text passes through the
        // view's own handling and not through save().
        QTest::keyClicks(review, typed);
        QTest::keyClick(review, Qt::Key_Return);
        QCoreApplication::processEvents();

        // Confirmed: the rest is saved, the date is not, and the editor stays with the text.
        QVERIFY(e.view.openEditor());
        QVERIFY(review->isVisible());
        QCOMPARE(review->text(), typed);
        QVERIFY(review->hasFocus());
        QCOMPARE(TestSql::value(db, "select name from nuitems where uid='T'").toString(),
                 QStringLiteral("Call the printer today"));
        QCOMPARE(TestSql::value(db, "select review_dt from nuitems where uid='T'").toString(), storedReview);
        // The note is looked up under the viewport and not under the editor, as it may lie outside
        // the editor's frame.
        auto* note = e.view.viewport()->findChild<QLabel*>(QStringLiteral("dateNoteLabel"));
        QVERIFY(note);
        QVERIFY(note->isVisible());
        // It names what was typed and the forms that read, in the locale and as year-month-day.
        QVERIFY2(note->text().contains(QLatin1Char('"') + typed + QLatin1Char('"')), qPrintable(note->text()));
        // The example is today's date. dateText() takes the stored form, so local midnight is
        // first converted to UTC and comes out as the same local day.
        QVERIFY2(note->text().contains(NuTaskEditor::dateText(QDateTime(QDate::currentDate(), QTime(0, 0)).toUTC().toString(
                     QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")))),
                 qPrintable(note->text()));
        QVERIFY2(note->text().contains(QDate::currentDate().toString(Qt::ISODate)), qPrintable(note->text()));
        // The note shows whole, below the field or above it.
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        QVERIFY(QRect(QPoint(0, 0), e.view.viewport()->size()).contains(note->geometry()));

        // A click on another row keeps the editor and its text.
        QTest::mouseClick(e.view.viewport(), Qt::LeftButton, Qt::NoModifier, e.view.visualRect(e.row("T2")).center());
        QVERIFY(e.view.openEditor());
        // The click must not move the current row either, or the open editor would no longer
        // belong to it.
        QCOMPARE(e.view.currentIndex().row(), index.row());
        QCOMPARE(review->text(), typed);
        QCOMPARE(TestSql::value(db, "select review_dt from nuitems where uid='T'").toString(), storedReview);

        // A date that reads is written, and the note goes.
        review->selectAll();
        QTest::keyClicks(review, QStringLiteral("2026-12-19"));
        // Checked before Return: the note goes while the date is being typed, without waiting for
        // the save.
        QVERIFY(!note->isVisible());
        QTest::keyClick(review, Qt::Key_Return);
        QTRY_VERIFY(!e.view.openEditor());
        // The typed day is local midnight again, so in Asia/Kolkata the stored value is 2026-12-18
        // 18:30:00 +0000.
        QCOMPARE(TestSql::value(db, "select review_dt from nuitems where uid='T'").toString(),
                 QDateTime(QDate(2026, 12, 19), QTime(0, 0)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
    }

    void pickerButtonsAndClicksClosePickers()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        QVERIFY(e.open(e.row("T")));
        auto* calendarButton = e.field<KyActionBarButton>("dateLineCalendarButton");
        QTest::mouseClick(calendarButton, Qt::LeftButton);
        QVERIFY(e.delegate->calendarPicker()->isVisible());
        // The lock button: the date picker hides, the level picker opens.
        QTest::mouseClick(e.field<KyActionBarButton>("protectionLevelPopUpButton"), Qt::LeftButton);
        // At most one of these two pickers is open at a time, so opening the second has to close
        // the first.
        QVERIFY(!e.delegate->calendarPicker()->isVisible());
        QVERIFY(e.delegate->protectionLevelPicker()->isVisible());
        // A press into the comment's text closes it.
        QTest::mousePress(e.field<QTextEdit>("commentTextEdit")->viewport(), Qt::LeftButton);
        QVERIFY(!e.delegate->protectionLevelPicker()->isVisible());
        // The clear button empties the date field.
        QTest::mouseClick(e.field<KyActionBarButton>("dateLineClearButton"), Qt::LeftButton);
        QCOMPARE(e.field<QLineEdit>("dateLineEdit")->text(), QString());
    }

    // The editor's small buttons have no caption: without their pictures they are blank squares.
    void everyButtonOfTheEditorShowsAPicture()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        EditorView e(tdb.db());
        QVERIFY(e.open(e.row("T")));
        const QList<KyActionBarButton*> buttons = e.editor->findChildren<KyActionBarButton*>();
        // The lower bound keeps the loop from passing with few or no buttons found.
        QVERIFY(buttons.size() >= 10);   // date, clear, duration, repeat, lock and the token field's five
        for (KyActionBarButton* button : buttons)
            QVERIFY2(!button->pixmap().isNull(), qPrintable(button->objectName() + QStringLiteral(" shows nothing")));
    }

    void contextPickerSavesFirstAndReloadsAfter()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        EditorView e(db);
        const QModelIndex index = e.row("T");
        QVERIFY(e.open(index));
        auto* title = e.field<QLineEdit>("titleLineEdit");
        title->setText(QStringLiteral("Typed before the picker"));
        auto* contexts = e.field<KyTokenizedLineEdit>("contextLineEdit");
        // The A button: the typing is saved first, then the picker is preset for role A.
        title->setFocus();
        // This button stands for role A, as the picker's contextType() confirms below. The click
        // saves the editor without any call to save().
        QTest::mouseClick(contexts->roleButton(2), Qt::LeftButton);
        QCOMPARE(TestSql::value(db, "select name from nuitems where uid='T'").toString(),
                 QStringLiteral("Typed before the picker"));
        NuContextInspector* picker = contexts->picker();
        QCOMPARE(picker->contextType(), QStringLiteral("A"));
        QVERIFY(picker->isVisible());
        // A toggle in the picker: the assignment is stored and the open editor shows its pill.
        ContextModel* model = picker->contextModel();
        // Stays -1 if no row has the uid, which the check after the loop catches before the index
        // is used.
        int office = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(ContextModel::UidRole).toString() == QLatin1String("cOffice"))
                office = r;
        QVERIFY(office >= 0);
        model->switchSelectionOnItem(office);
        // Reports the toggle made in the model, after which the link is already stored and the
        // open editor's tokens are up to date, with no save() in between.
        picker->contextAssignmentChanged(QStringLiteral("cOffice"));
        QCOMPARE(TestSql::value(db, "select type from nuitemcontext where contextuid='cOffice'").toString(),
                 QStringLiteral("A"));
        QVERIFY(KyHelper::contextTokenListContainsEntryAt(contexts->tokenList(), { "cOffice", "A" }) >= 0);
        // Saving again keeps it.
        e.save(index);
        // The save compares tokens with stored links. A missing pill would delete the new link and
        // an unmatched one could add it twice; a count of 1 rules out both.
        QCOMPARE(TestSql::value(db, "select count(*) from nuitemcontext where contextuid='cOffice'").toInt(), 1);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
MERIVON_TEST_MAIN(TestNuTaskEditor)
#include "tst_nutaskeditor.moc"
