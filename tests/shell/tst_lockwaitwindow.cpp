// TEST_TIMEOUT: 240
// TEST_SCALES: 1.5
// TEST_FONTS: second
// Another program holds the database's write lock while a task is completed in the main
// window: the window goes on painting and says within moments that it waits for the
// other program; a click or a key given meanwhile is refused, and the note says so; the
// completion lands once the lock is given back, or is refused with a message that names
// the lock when it is kept. What the wait lets run (the day break, the reload after a sync,
// a list switch, another database) takes away nothing the waiting change uses: it is done
// once the change is saved.
#include "fixturetree.h"
#include "lockholder.h"
#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistthreads.h"
#include "shell/kydatabasehooks.h"
#include "shell/kydaybreaktimer.h"
#include "shell/kylistnavigator.h"
#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kylockwait.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudsynccontroller.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskrowregions.h"
#include "widgets/kymessagebox.h"
#include "widgets/kysearchfield.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

const char* const kFixture = R"(
project Home  uid=pH
  task First  uid=T1
  task Second  uid=T2
  task Parent  uid=T3
    task Child  uid=T3a
)";

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QPoint completionBoxOf(NuActionTreeWidget* tree, const QModelIndex& row)
{
    const QRect rect = tree->visualRect(row);
    for (int x = rect.left(); x < rect.left() + 80; ++x) {
        const QPoint at(x, rect.center().y());
        if (NuTaskRowRegions::regionAt(rect, at, 0) == NuTaskRowRegions::CompletionBox)
            return at;
    }
    return QPoint(-1, -1);
}

// The window on screen with a list shown (project pH unless named), and the completion
// box of the task's row; (-1, -1) when the window or the row does not come.
QPoint showProjectAndFindBox(MainWindow& window, const QString& uid, const QString& list = QStringLiteral("pH"))
{
    window.resize(1200, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QPoint(-1, -1);
    window.listNavigator()->goToProject(list);
    NuActionDockWidget* pane = window.actionDock();
    if (!QTest::qWaitFor([&] { return pane->actionModel() && pane->actionModel()->indexForUID(uid).isValid(); }))
        return QPoint(-1, -1);
    return completionBoxOf(pane->actionTreeWidget(), pane->actionModel()->indexForUID(uid));
}

bool isCompleted(QSqlDatabase db, const QString& uid)
{
    return !TestSql::value(db, QStringLiteral("select completed_dt from nuitems where uid=?"), { uid }).isNull();
}

void clickLibraryRow(MainWindow& window, const QString& uid)
{
    NuProjectTreeWidget* library = window.libraryTree();
    const QModelIndex row = window.libraryModel()->indexForUID(uid);
    library->scrollTo(row);
    QTest::mouseClick(library->viewport(), Qt::LeftButton, Qt::NoModifier, library->visualRect(row).center());
}

// Whether the window's note says it waits, seen as the user sees it.
bool noteShown(MainWindow& window)
{
    auto* note = window.findChild<QWidget*>(QStringLiteral("lockwaitnote"));
    return note && note->isVisible();
}

// What the window showed and did while the completion waited.
struct DuringWait
{
    int ticks = 0;            // turns of a timer of the window's thread
    qint64 noteAfterMs = -1;  // when the note was first seen, from the click
    int notePaintsSeen = 0;   // paints of the note by the time input was given
    QString noteText;
    bool noteWhole = false;   // its text fits its label
    bool inputGiven = false;
    bool inputActed = false;  // the list switched, or the key went into the field
    bool refusalSaid = false;
};

} // namespace

class TestLockWaitWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }
    void cleanup()
    {
        // No list read on a thread outlives the test, and the clock runs again.
        TaskListThreads::pool()->waitForDone();
        KyClock::setFixedDateTime(QDateTime());
    }

    void aCompletionWaitsWithTheWindowAlive_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("lockGivenBack");
        for (const bool back : { true, false }) {
            const char* ending = back ? "lock given back" : "lock kept";
            QTest::addRow("library click, %s", ending) << QStringLiteral("library click") << back;
            QTest::addRow("key in the search field, %s", ending) << QStringLiteral("key") << back;
        }
    }
    void aCompletionWaitsWithTheWindowAlive()
    {
        QFETCH(QString, input);
        QFETCH(bool, lockGivenBack);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        const QPoint box = showProjectAndFindBox(window, QStringLiteral("T1"));
        QVERIFY(box.x() >= 0);
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tree = pane->actionTreeWidget();
        // The note, looked for as the window shows it: by its name.
        QWidget* note = nullptr;
        QLabel* noteLabel = nullptr;
        QLabel* refusedLabel = nullptr;
        std::unique_ptr<PaintCount> notePaints;
        const auto findNote = [&] {
            note = window.findChild<QWidget*>(QStringLiteral("lockwaitnote"));
            noteLabel = note ? note->findChild<QLabel*>(QStringLiteral("lockwaitnotetext")) : nullptr;
            refusedLabel = note ? note->findChild<QLabel*>(QStringLiteral("lockwaitnoterefused")) : nullptr;
            if (noteLabel && refusedLabel && !notePaints)
                notePaints = std::make_unique<PaintCount>(note);
            return noteLabel && refusedLabel;
        };
        QVERIFY(!findNote() || !note->isVisible());

        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        DuringWait seen;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!other.isHolding())
                return;
            ++seen.ticks;
            if (!findNote())
                return;
            if (seen.noteAfterMs < 0 && note->isVisible()) {
                seen.noteAfterMs = clock.elapsed();
                seen.noteText = noteLabel->text();
                seen.noteWhole = noteLabel->height() >= noteLabel->heightForWidth(noteLabel->width());
            }
            if (seen.noteAfterMs >= 0 && notePaints->paints > 0 && !seen.inputGiven) {
                seen.inputGiven = true;
                seen.notePaintsSeen = notePaints->paints;
                if (input == QLatin1String("key")) {
                    QTest::keyClick(pane->searchField(), Qt::Key_Z);
                    seen.inputActed = !pane->searchField()->text().isEmpty();
                } else {
                    clickLibraryRow(window, QString(KyListIds::Inbox));
                    seen.inputActed = pane->currentListUID() != QLatin1String("pH");
                }
                seen.refusalSaid = refusedLabel->isVisible() && note->isVisible();
            }
            // Given back once the input was refused and the window's timers went on meanwhile.
            if (lockGivenBack && seen.inputGiven && seen.ticks > 3)
                other.release();
            // However the window fares, the test goes on.
            if (clock.elapsed() > 60000)
                other.release();
        });
        watch.start();
        clock.start();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        watch.stop();

        qInfo("note shown %lld ms after the click; %d turns of the timer during the wait", seen.noteAfterMs,
              seen.ticks);
        // The window's own timers went on while the completion waited.
        QVERIFY2(seen.ticks > 3, qPrintable(QString::number(seen.ticks)));
        QVERIFY2(seen.noteAfterMs >= 0, "no note was shown while the completion waited");
        // Shown after a quarter second; the cap leaves room for a busy machine.
        QVERIFY2(seen.noteAfterMs < 5000, qPrintable(QString::number(seen.noteAfterMs)));
        QVERIFY2(seen.noteText.contains(QStringLiteral("another program")), qPrintable(seen.noteText));
        QVERIFY2(seen.noteText.contains(QStringLiteral("write lock")), qPrintable(seen.noteText));
        QVERIFY(seen.noteWhole);
        QVERIFY(seen.notePaintsSeen > 0);
        QVERIFY(seen.inputGiven);
        QVERIFY(!seen.inputActed);
        QVERIFY(seen.refusalSaid);
        QVERIFY(!note->isVisible());
        QCOMPARE(pane->currentListUID(), QStringLiteral("pH"));
        QVERIFY(pane->searchField()->text().isEmpty());

        KyMessageBox* sheet = window.writeFailureNotice()->messageBox();
        if (lockGivenBack) {
            QVERIFY(isCompleted(tdb.db(), QStringLiteral("T1")));
            QVERIFY(!sheet);
            // Input goes where it is given again.
            clickLibraryRow(window, QString(KyListIds::Inbox));
            QCOMPARE(pane->currentListUID(), QString(KyListIds::Inbox));
        } else {
            other.release();
            QVERIFY(!isCompleted(tdb.db(), QStringLiteral("T1")));
            QVERIFY(sheet && sheet->isVisible());
            QVERIFY2(sheet->informativeText().contains(QStringLiteral("write lock")),
                     qPrintable(sheet->informativeText()));
            const QModelIndex row = pane->actionModel()->indexForUID(QStringLiteral("T1"));
            QVERIFY(row.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty());
            sheet->accept();
        }
    }

    // A change waits for another program's lock, and meanwhile the window's timers or a
    // sync's end ask for work that replaces what the change uses: the list's model and its
    // writer (the day break's reload of the day's list, the reload after a cloud sync, a
    // list switch, another database), or the library's model (a project renamed while a
    // sync ends). The work is done once the change is saved, not under it.
    void workTheWaitLetsRunWaitsForTheChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("work");
        QTest::addRow("completion; the day break") << QStringLiteral("completion") << QStringLiteral("day break");
        QTest::addRow("completion; the reload after a cloud sync")
            << QStringLiteral("completion") << QStringLiteral("cloud sync");
        QTest::addRow("completion; another list") << QStringLiteral("completion") << QStringLiteral("list switch");
        QTest::addRow("completion; another database")
            << QStringLiteral("completion") << QStringLiteral("database switch");
        QTest::addRow("project renamed; the reload after a cloud sync")
            << QStringLiteral("rename") << QStringLiteral("cloud sync");
    }
    void workTheWaitLetsRunWaitsForTheChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, work);
        // Midday, so that the day's list holds the task reviewed an hour before.
        const QDateTime now(QDate(2026, 6, 10), QTime(12, 0));
        KyClock::setFixedDateTime(now);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuitems set review_dt=? where uid=?"),
                              { now.addSecs(-3600).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")),
                                QStringLiteral("T1") }));
        const QString oldFile = tdb.sqliteFilePath();
        const QString otherFile =
            TestEnvironment::instance()->makeFolder(QStringLiteral("other")) + QStringLiteral("/other.mvl");
        MainWindow window;
        // The day break reloads the day's list, the others any list.
        const QString list = work == QLatin1String("day break") ? QString(KyListIds::ReviewToday)
                                                                 : QStringLiteral("pH");
        const QPoint box = showProjectAndFindBox(window, QStringLiteral("T1"), list);
        QVERIFY(box.x() >= 0);
        NuActionDockWidget* pane = window.actionDock();
        const QString shownList = pane->currentListUID();
        QPointer<ActionModel> listModel = pane->actionModel();
        QPointer<ProjectModel> libraryModel = window.libraryModel();

        const auto fire = [&] {
            if (work == QLatin1String("day break")) {
                window.dayBreak()->dayBreakUpdate();
            } else if (work == QLatin1String("cloud sync")) {
                emit window.cloudSyncController()->cloudSyncCompleted();
            } else if (work == QLatin1String("list switch")) {
                window.listNavigator()->goToInbox();
            } else {
                QSettings settings;
                settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
                settings.setValue(QStringLiteral("prefDBServerAddress"), otherFile);
                settings.setValue(QStringLiteral("prefDBDatabaseName"), otherFile);
                settings.sync();
                window.databaseHooks()->databasePreferencesChanged();
            }
        };

        LockHolder other(oldFile);
        QVERIFY(other.isHolding());
        int ticks = 0;
        int firedAt = -1;
        bool keptDuringWait = false;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!other.isHolding())
                return;
            ++ticks;
            if (firedAt < 0 && noteShown(window)) {
                fire();
                firedAt = ticks;
            } else if (firedAt >= 0 && ticks > firedAt + 3) {
                // A few turns of the wait later: what the work let go would be gone by now.
                keptDuringWait = listModel && libraryModel && pane->actionModel() == listModel
                    && window.libraryModel() == libraryModel && pane->currentListUID() == shownList;
                other.release();
            }
            // However the window fares, the test goes on.
            if (clock.elapsed() > 60000)
                other.release();
        });
        watch.start();
        clock.start();
        bool renamed = false;
        if (change == QLatin1String("completion")) {
            QTest::mouseClick(pane->actionTreeWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        } else {
            const QModelIndex project = window.libraryModel()->indexForUID(QStringLiteral("pH"));
            renamed = window.libraryModel()->setData(project.siblingAtColumn(ProjectItem::NameColumn),
                                                     QStringLiteral("Garden"));
        }
        watch.stop();

        QVERIFY2(firedAt >= 0, "no note was shown while the change waited");
        QVERIFY2(keptDuringWait, "the list, its model or the library's model was replaced while the change waited");
        QVERIFY(!window.writeFailureNotice()->messageBox());
        // The change is saved in the file it was made on.
        OtherConnection saved(tdb, QStringLiteral("SAVED"));
        QVERIFY2(saved.isOpen(), qPrintable(saved.errorText()));
        if (change == QLatin1String("completion")) {
            QVERIFY(isCompleted(saved.db(), QStringLiteral("T1")));
        } else {
            QVERIFY(renamed);
            QCOMPARE(TestSql::value(saved.db(), QStringLiteral("select name from nuprojects where uid=?"),
                                    { QStringLiteral("pH") }).toString(),
                     QStringLiteral("Garden"));
        }
        // Then the work is done.
        if (work == QLatin1String("day break")) {
            QTRY_VERIFY_WITH_TIMEOUT(listModel.isNull(), 30000);
            QCOMPARE(pane->currentListUID(), shownList);
        } else if (work == QLatin1String("cloud sync")) {
            QTRY_VERIFY_WITH_TIMEOUT(libraryModel.isNull(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(pane->currentListUID(), QString(KyListIds::Inbox), 30000);
        } else if (work == QLatin1String("list switch")) {
            QTRY_COMPARE_WITH_TIMEOUT(pane->currentListUID(), QString(KyListIds::Inbox), 30000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(QSqlDatabase::database(QStringLiteral("MASTER"), false).databaseName(),
                                      otherFile, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(pane->currentListUID(), QString(KyListIds::Inbox), 30000);
        }
    }

    // A task with an open sub-task asks first. The question is asked while the lock is
    // held and takes its keys as always; the completion it leads to waits with the window
    // alive and lands once the lock is given back.
    void theOpenSubtaskQuestionTakesItsAnswerDuringTheLock()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        const QPoint box = showProjectAndFindBox(window, QStringLiteral("T3"));
        QVERIFY(box.x() >= 0);
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tree = pane->actionTreeWidget();

        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        QString question;
        bool answered = false;
        int ticksAfterAnswer = 0;
        bool noteSeen = false;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!answered) {
                auto* sheet = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
                if (sheet && sheet->isVisible()) {
                    question = sheet->text();
                    answered = true;
                    // Return takes the question's default answer, Auto-Complete.
                    QTest::keyClick(sheet, Qt::Key_Return);
                }
            } else if (other.isHolding()) {
                ++ticksAfterAnswer;
                noteSeen = noteSeen || noteShown(window);
                if (noteSeen && ticksAfterAnswer > 3)
                    other.release();
            }
            // However the window fares, the test goes on.
            if (clock.elapsed() > 60000)
                other.release();
        });
        watch.start();
        clock.start();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        watch.stop();

        QCOMPARE(question, QStringLiteral("Open subtasks found"));
        QVERIFY(answered);
        // The window went on after the answer while the completion waited, and said so.
        QVERIFY2(ticksAfterAnswer > 3, qPrintable(QString::number(ticksAfterAnswer)));
        QVERIFY(noteSeen);
        QVERIFY(!noteShown(window));
        QVERIFY(!window.writeFailureNotice()->messageBox());
        QVERIFY(isCompleted(tdb.db(), QStringLiteral("T3")));
        QVERIFY(isCompleted(tdb.db(), QStringLiteral("T3a")));
    }

    // A change that begins to wait while a question is already open (a change from a
    // timer or a sync partner meanwhile): the question takes no answer during the wait,
    // so it shows the note over itself, and an answer given meanwhile is refused there
    // in words, not lost unseen behind it. Once the lock is free the question answers.
    void aQuestionOpenWhenTheWaitBeginsShowsTheNote_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addRow("Return") << QStringLiteral("key");
        QTest::addRow("click on its default button") << QStringLiteral("click");
    }
    void aQuestionOpenWhenTheWaitBeginsShowsTheNote()
    {
        QFETCH(QString, input);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        const QPoint box = showProjectAndFindBox(window, QStringLiteral("T3"));
        QVERIFY(box.x() >= 0);
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tree = pane->actionTreeWidget();

        std::optional<LockHolder> other;
        QPointer<KyMessageBox> sheet;
        int sheetHeight = 0;
        bool changeStarted = false;
        bool changeDone = false;
        bool changeSaved = false;
        QWidget* note = nullptr;
        std::unique_ptr<PaintCount> notePaints;
        bool noteOverQuestion = false;  // shown inside the question, not covered there
        bool noteWhole = false;
        bool inputGiven = false;
        bool inputActed = false;        // the question closed
        bool refusalSaid = false;       // in the note over the question
        bool noteGoneAfter = false;
        int heightAfter = -1;
        bool answered = false;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!sheet) {
                auto* modal = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
                if (!modal || !modal->isVisible())
                    return;
                sheet = modal;
                sheetHeight = modal->height();
                // Another program takes the lock, and a change begins under the open question.
                other.emplace(tdb.sqliteFilePath());
                QTimer::singleShot(0, this, [&] {
                    changeStarted = true;
                    KySqlRunner runner;
                    changeSaved = runner.write(QStringLiteral("update nuitems set name = ? where uid = ?"),
                                               { QStringLiteral("Renamed"), QStringLiteral("T1") },
                                               QStringLiteral("UPDATE"), QStringLiteral("nuitems"),
                                               QStringLiteral("T1"));
                    changeDone = true;
                });
                return;
            }
            if (!changeStarted)
                return;
            if (!changeDone && other && other->isHolding()) {
                if (!note) {
                    note = sheet->findChild<QWidget*>(QStringLiteral("lockwaitnote"));
                    if (note)
                        notePaints = std::make_unique<PaintCount>(note);
                }
                if (note && note->isVisible() && notePaints->paints > 0 && !inputGiven) {
                    const QRect inside = note->geometry();
                    QWidget* atCentre = sheet->childAt(inside.center());
                    noteOverQuestion = sheet->rect().contains(inside) && atCentre
                        && (atCentre == note || note->isAncestorOf(atCentre));
                    auto* label = note->findChild<QLabel*>(QStringLiteral("lockwaitnotetext"));
                    noteWhole = label && label->height() >= label->heightForWidth(label->width())
                        && label->text().contains(QStringLiteral("write lock"));
                    inputGiven = true;
                    if (input == QLatin1String("key")) {
                        QTest::keyClick(sheet, Qt::Key_Return);
                    } else {
                        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
                            if (button->isVisible() && button->isDefault())
                                QTest::mouseClick(button, Qt::LeftButton);
                        }
                    }
                    inputActed = !sheet || !sheet->isVisible();
                    auto* refused = note->findChild<QLabel*>(QStringLiteral("lockwaitnoterefused"));
                    refusalSaid = refused && refused->isVisible() && note->isVisible()
                        && refused->height() >= refused->heightForWidth(refused->width());
                    other->release();
                }
            }
            if (changeDone && !answered && sheet && sheet->isVisible()) {
                auto* left = sheet->findChild<QWidget*>(QStringLiteral("lockwaitnote"));
                noteGoneAfter = !left || !left->isVisible();
                heightAfter = sheet->height();
                answered = true;
                // Return takes the question's default answer, Auto-Complete.
                QTest::keyClick(sheet, Qt::Key_Return);
            }
            // However the window fares, the test goes on.
            if (clock.elapsed() > 60000 && other)
                other->release();
        });
        watch.start();
        clock.start();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        watch.stop();

        QVERIFY(changeStarted);
        QVERIFY2(inputGiven, "no note was shown over the question while the change waited");
        QVERIFY2(noteOverQuestion, "the note was not shown over the question open when the wait began");
        QVERIFY(noteWhole);
        QVERIFY(!inputActed);
        QVERIFY2(refusalSaid, "the refused answer was not told over the question");
        QVERIFY(changeDone);
        QVERIFY(changeSaved);
        QVERIFY(noteGoneAfter);
        QCOMPARE(heightAfter, sheetHeight);
        QVERIFY(answered);
        QVERIFY(!noteShown(window));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid=?"),
                                { QStringLiteral("T1") }).toString(),
                 QStringLiteral("Renamed"));
        QVERIFY(isCompleted(tdb.db(), QStringLiteral("T3")));
        QVERIFY(isCompleted(tdb.db(), QStringLiteral("T3a")));
    }
};

MERIVON_TEST_MAIN(TestLockWaitWindow)
#include "tst_lockwaitwindow.moc"
