// Times the main window's task list as the user meets it, on the shared user-like
// fixture: a click on Review Everything in the library, a search keystroke, the
// search cleared again and a task with a context completed by the click on its
// completion box; then Review Everything shown again from the library, a task with a
// context completed while the list fills in, the list it replaces let go meanwhile. Each step runs in the window's own event loop and is timed from the
// input until the first screenful of rows is painted and until the whole list is,
// and the longest time the event loop was held meanwhile (the window neither
// repaints nor takes input then) is taken. The yardstick is the read of Review
// Everything's whole list statement through the SQLite C library, in the same run;
// the search keystroke is also timed against the C read of its own statement.
// Then the largest project is shown and one of its top tasks dropped below another
// top row (the longest stall of that drop, against the same yardstick). A search typed a
// key each 30 ms is timed from its last key until its list is painted whole, against
// the same last key typed once the list before it is in. Last, Review Next Steps with
// its date bar: the library click, a completion and a task dropped on tomorrow's
// segment, each watched until the date bar's badges are counted again too. The stalls'
// target is 0.1 of the yardstick at 1,000,000 tasks and 0.2 below (where the read takes
// a fifth of the time, a frame or two reads as 0.1).
//   bench_pane [task count] [--runs N] [--fixture FILE]
// With --fixture the fixture is made in FILE once; each run works on a copy of it.
#include "benchsupport.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyheappolicy.h"
#include "models/projectmodel.h"
#include "models/taskliststatement.h"
#include "models/tasklistthreads.h"
#include "shell/mainwindow.h"
#include "storage/kylistids.h"
#include "storage/kyrepeatwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/nutaskrowregions.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysearchfield.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QSettings>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

// A left click on a point of a widget, as the window system delivers it.
void click(QWidget* widget, const QPoint& at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void clickRow(QAbstractItemView* view, const QModelIndex& row)
{
    view->scrollTo(row);
    click(view->viewport(), view->visualRect(row).center());
}

void typeKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// A lower-case letter typed.
void typeLetter(QWidget* widget, QChar letter)
{
    typeKey(widget, Qt::Key_A + (letter.unicode() - u'a'), QString(letter));
}

// Letters typed one each gapMs, the window's event loop running between them.
void typeLetters(QWidget* widget, const QString& letters, int gapMs)
{
    for (const QChar letter : letters) {
        typeLetter(widget, letter);
        QEventLoop between;
        QTimer::singleShot(gapMs, &between, &QEventLoop::quit);
        between.exec();
    }
}

// One step as the window lives it: the input is given inside the event loop, which
// then runs on until the list the step shows is painted whole (and, for a command,
// a little longer, for the work it leaves queued).
class StepWatch : public QObject
{
public:
    struct Times {
        qint64 firstScreenful = -1;
        qint64 whole = -1;
        qint64 longestStall = 0;
        int rows = 0;
    };

    StepWatch(NuActionDockWidget& pane)
        : m_pane(pane)
    {
        m_pane.actionTreeWidget()->viewport()->installEventFilter(this);
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        connect(&m_ticks, &QTimer::timeout, this, [this] { tick(); });
    }

    // showsNewList: the step ends with another list than the one on show (a new model).
    // whileLoading: given once the new list's first screenful is painted, while the rest
    // still comes; the step then ends settleMs after the whole list is painted.
    Times run(const std::function<void()>& input, bool showsNewList, int settleMs = 0,
              const std::function<void()>& whileLoading = {})
    {
        m_times = Times();
        m_oldModel = m_pane.actionModel();
        m_showsNewList = showsNewList;
        m_settleMs = settleMs;
        m_whileLoading = whileLoading;
        m_givenWhileLoading = false;
        m_givenLoading = false;
        m_ending = false;
        m_clock.start();
        m_lastTick = 0;
        m_ticks.start();
        QTimer::singleShot(0, this, [this, input] {
            input();
            tick();
            if (!m_showsNewList) {
                m_times.firstScreenful = m_times.whole = m_clock.nsecsElapsed();
                QTimer::singleShot(m_settleMs, &m_loop, &QEventLoop::quit);
            }
        });
        m_loop.exec();
        m_ticks.stop();
        return m_times;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_ticks.isActive() || !m_showsNewList)
            return false;
        // The paint itself is part of what the user waits for.
        watched->event(event);
        const qint64 now = m_clock.nsecsElapsed();
        ActionModel* model = m_pane.actionModel();
        if (model && model != m_oldModel) {
            NuActionTreeWidget* tree = m_pane.actionTreeWidget();
            // The last rows may be painted before the load says it has ended: the paint
            // after that end shows the whole list.
            if (model != m_watched) {
                m_watched = model;
                connect(model, &ActionModel::loaded, this, [tree] { tree->viewport()->update(); });
            }
            const int rowHeight = qMax(1, tree->sizeHintForRow(0));
            const int screenful = tree->viewport()->height() / rowHeight;
            if (m_times.firstScreenful < 0 && (model->rowCount() >= screenful || !model->isLoading())) {
                m_times.firstScreenful = now;
                if (m_whileLoading) {
                    // Given as the window's own input is, in a later pass of its loop.
                    QTimer::singleShot(0, this, [this] {
                        m_givenLoading = m_pane.actionModel() && m_pane.actionModel()->isLoading();
                        m_whileLoading();
                        m_givenWhileLoading = true;
                        tick();
                    });
                }
            }
            if (!model->isLoading() && (!m_whileLoading || m_givenWhileLoading) && !m_ending) {
                m_times.whole = now;
                m_times.rows = model->rowCount();
                if (m_whileLoading) {
                    // The command's own repaints and the work it queued come after the list's end.
                    m_ending = true;
                    QTimer::singleShot(m_settleMs, &m_loop, &QEventLoop::quit);
                } else {
                    m_loop.quit();
                }
            }
        }
        return true;
    }

public:
    // Whether the input given while the list loaded found it still loading.
    bool givenWhileLoading() const { return m_givenLoading; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_times.longestStall = qMax(m_times.longestStall, now - m_lastTick);
        m_lastTick = now;
    }

    NuActionDockWidget& m_pane;
    QPointer<ActionModel> m_oldModel;
    QPointer<ActionModel> m_watched;
    bool m_showsNewList = true;
    int m_settleMs = 0;
    std::function<void()> m_whileLoading;
    bool m_givenWhileLoading = false;
    bool m_givenLoading = false;
    bool m_ending = false;
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    QEventLoop m_loop;
    Times m_times;
};

// A top row without rows below it, other than row 0 and the ones taken before.
QModelIndex topLeaf(ActionModel& model, QSet<QString>* taken)
{
    for (int row = 1; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QString uid = index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        if (taken->contains(uid) || model.rowCount(index) > 0)
            continue;
        taken->insert(uid);
        return index;
    }
    return QModelIndex();
}

// A shown open task with a context and no open sub-task (its completion would ask
// first), other than the ones taken before; with repeatingToo false, not a repeating one.
QModelIndex openTaskWithContext(ActionModel& model, QSet<QString>* taken, bool repeatingToo = true)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QString uid = index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        if (taken->contains(uid) || !index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty()
            || index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>().isEmpty()
            || model.hasOpenSubtasks(uid)
            || (!repeatingToo && !index.siblingAtColumn(KyTaskColumns::ColRepeat).data().toString().isEmpty()))
            continue;
        taken->insert(uid);
        return index;
    }
    return QModelIndex();
}

// The completion box of a row, as the row regions place it.
QPoint completionBoxOf(NuActionTreeWidget* tree, const QModelIndex& row)
{
    tree->scrollTo(row);
    const QRect rect = tree->visualRect(row);
    for (int x = rect.left(); x < rect.left() + 60; ++x) {
        const QPoint at(x, rect.center().y());
        if (NuTaskRowRegions::regionAt(rect, at, 0) == NuTaskRowRegions::CompletionBox)
            return at;
    }
    return rect.topLeft() + QPoint(12, rect.height() / 2);
}

struct Step {
    QString name;
    QList<qint64> firstScreenful;
    QList<qint64> whole;
    QList<qint64> stalls;
    int rows = 0;
    // The step's floor: the C read of the rows it shows (its list's statement, and beside a
    // review window's the occurring tasks it shows), and for a change the statements it
    // wrote, run again through the C library and committed. Each is measured between the
    // runs and after them, as Review Everything's read is.
    bool showsList = false;
    TaskListParams shows;
    QList<qint64> occurring;
    QString changedTask;
    QSqlRecord changedTaskBefore;
    QList<QByteArray> writes;
    QList<qint64> readNs;
    QList<qint64> writeNs;
};

double ms(qint64 ns)
{
    return ns / 1e6;
}

// The longest stall a figure allows, against the C read of Review Everything.
double stallTarget(int taskCount)
{
    return taskCount >= 1000000 ? 0.1 : 0.2;
}

// The list the step shows, for its floor; a review window's occurring tasks from its model.
void noteShown(QSqlDatabase db, Step& step, NuActionDockWidget& pane, bool reviewWindow = false)
{
    step.showsList = true;
    step.shows = pane.listParams();
    step.occurring = reviewWindow && pane.actionModel() ? occurringIDs(db, *pane.actionModel(), step.shows)
                                                        : QList<qint64>();
}

// Before a step changes a task: its row as it is, to be put back before the step's writes
// run again as its floor.
void noteChanging(QSqlDatabase db, Step& step, const QString& taskUid)
{
    step.changedTask = taskUid;
    step.changedTaskBefore = taskRow(db, taskUid);
}

// Runs a step that changes a task, recording what it writes.
StepWatch::Times recordingWrites(QSqlDatabase db, Step& step, const std::function<StepWatch::Times()>& run)
{
    WriteRecorder recorder;
    const bool recording = recorder.start(db);
    const StepWatch::Times t = run();
    step.writes = recorder.stop();
    if (!recording)
        step.writes.clear();
    return t;
}

// One more measure of each step's floor. The rows a step shows are read once however many
// steps show them; a change's task is put back as it was (untimed) and its writes run again
// as they first ran, leaving the row as the step left it. False, said on out, on a failure.
bool measureFloors(QSqlDatabase db, const QList<Step*>& steps)
{
    QHash<QString, qint64> reads;
    for (Step* step : steps) {
        if (!step->showsList)
            continue;
        const TaskListStatement statement = listStatement(db, step->shows);
        QString key = statement.sql;
        for (const QVariant& value : statement.values)
            key += QLatin1Char('\n') + value.toString();
        for (qint64 id : std::as_const(step->occurring))
            key += QLatin1Char(' ') + QString::number(id);
        if (!reads.contains(key))
            reads.insert(key, cShownRead(db, step->shows, step->occurring));
        if (reads.value(key) < 0) {
            out << "the rows shown by the step \"" << step->name << "\" could not be read" << Qt::endl;
            return false;
        }
        step->readNs << reads.value(key);
        if (step->changedTask.isEmpty())
            continue;
        QString why;
        qint64 written = -1;
        if (step->writes.isEmpty())
            why = QStringLiteral("none were recorded");
        else if (putTaskRowBack(db, step->changedTask, step->changedTaskBefore, &why))
            written = cWritesCommitted(db, step->writes, &why);
        if (written < 0) {
            out << "the writes of the step \"" << step->name << "\" could not be run again: " << why << Qt::endl;
            return false;
        }
        step->writeNs << written;
    }
    return true;
}

// A step's floor: the median read of the rows it shows, and the median of its writes.
qint64 stepFloor(const Step& step)
{
    return qMax<qint64>(1, median(step.readNs) + median(step.writeNs));
}

// A step's row of the table: its times, and its floor with the read and the writes apart.
void printStep(const Step& step)
{
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n").arg(step.name, -40).arg(step.rows, 8)
               .arg(ms(median(step.firstScreenful)), 10, 'f', 1).arg(ms(median(step.whole)), 10, 'f', 1)
               .arg(ms(median(step.stalls)), 10, 'f', 1)
               .arg(step.showsList ? QString::number(ms(median(step.readNs)), 'f', 1) : QStringLiteral("-"), 10)
               .arg(step.changedTask.isEmpty() ? QStringLiteral("-") : QString::number(ms(median(step.writeNs)), 'f', 1),
                    10);
}

// A step's longest stall against its own floor.
QString stallFigure(const Step& step, const QString& label, int taskCount)
{
    return figureLine(QStringLiteral("longest stall, %1, %2").arg(step.name, label),
                      double(median(step.stalls)) / stepFloor(step), stallTarget(taskCount));
}

void noteTimes(Step& step, const StepWatch::Times& t)
{
    step.firstScreenful << t.firstScreenful;
    step.whole << t.whole;
    step.stalls << t.longestStall;
    step.rows = qMax(step.rows, t.rows);
}

// When the date bar's badges were in after a step's input: today's (counted first) and all.
struct BadgesIn {
    QList<qint64> today, all;
};

// Review Next Steps as the user meets it with its date bar.
struct ReviewSteps {
    Step firstClick { QStringLiteral("first library click to Review Next Steps") };
    Step click { QStringLiteral("library click to Review Next Steps") };
    Step completion { QStringLiteral("completion with the date bar shown") };
    Step drop { QStringLiteral("drop on a date segment (tomorrow)") };
    BadgesIn firstIn, clickIn, completionIn, dropIn;
};

// One step whose list shows the date bar. Its badges come in after the list: the window is
// watched on until the counting has ended, and its longest stall meanwhile joins the step's.
StepWatch::Times untilCounted(StepWatch& watch, NuActionDockWidget& pane, const std::function<void()>& input,
                              bool showsNewList, int settleMs, BadgesIn* in)
{
    QElapsedTimer clock;
    qint64 first = -1;
    qint64 last = -1;
    const QMetaObject::Connection counted = QObject::connect(pane.dateBar(), &NuTaskDateBar::badgesShown, [&] {
        last = clock.nsecsElapsed();
        if (first < 0)
            first = last;
    });
    clock.start();
    StepWatch::Times t = watch.run(input, showsNewList, settleMs);
    while (pane.dateBar()->isCounting())
        t.longestStall = qMax(t.longestStall, watch.run([] {}, false, 20).longestStall);
    QObject::disconnect(counted);
    in->today << first;
    in->all << last;
    return t;
}

// A click on Review Next Steps in the library (from the Inbox), which shows its Today
// segment; a click on the completion box of a shown task with a context; a shown task
// dropped on tomorrow's segment, which takes it out of the list. Each step until its list
// is painted and the badges are counted again. False, said on out, where a step did not
// do what it should.
bool measureReviewNextSteps(QSqlDatabase db, MainWindow& window, StepWatch& watch, int runs,
                            QSet<QString>* completed, ReviewSteps* steps)
{
    NuActionDockWidget& pane = *window.actionDock();
    NuActionTreeWidget* tree = pane.actionTreeWidget();
    NuProjectTreeWidget* library = window.libraryTree();
    const QModelIndex inbox = window.libraryModel()->indexForUID(QString(KyListIds::Inbox));
    const QModelIndex nextSteps = window.libraryModel()->indexForUID(QString(KyListIds::ReviewNextSteps));
    for (int run = 0; run < runs; ++run) {
        clickRow(library, inbox);
        watch.run([] {}, false, 200);
        const StepWatch::Times shown =
            untilCounted(watch, pane, [&] { clickRow(library, nextSteps); }, true, 0, &steps->clickIn);
        noteTimes(steps->click, shown);
        noteShown(db, steps->click, pane, true);
        if (run == 0) {
            noteTimes(steps->firstClick, shown);
            noteShown(db, steps->firstClick, pane, true);
            steps->firstIn.today << steps->clickIn.today.last();
            steps->firstIn.all << steps->clickIn.all.last();
        }
        KyDateSegmentControl* bar = pane.dateSegmentControl();
        if (pane.currentListUID() != KyListIds::ReviewNextSteps || pane.dateBar()->isHidden()
            || bar->selectedSegment() != bar->todaySegment()) {
            out << "the library click did not show Review Next Steps on today's segment" << Qt::endl;
            return false;
        }
        const QModelIndex task = openTaskWithContext(*pane.actionModel(), completed);
        if (!task.isValid()) {
            out << "no open task with a context is shown for today" << Qt::endl;
            return false;
        }
        const QString taskUid = task.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        const QPoint box = completionBoxOf(tree, task);
        noteChanging(db, steps->completion, taskUid);
        noteTimes(steps->completion, recordingWrites(db, steps->completion, [&] {
            return untilCounted(watch, pane, [&] { click(tree->viewport(), box); }, false, 500, &steps->completionIn);
        }));
        noteShown(db, steps->completion, pane, true);
        if (pane.actionModel()->indexForUID(taskUid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data()
                .toString().isEmpty()) {
            out << "the click on the completion box did not complete the task" << Qt::endl;
            return false;
        }
        // A repeating task can occur today whatever its review date: it would stay shown.
        const QModelIndex moved = openTaskWithContext(*pane.actionModel(), completed, false);
        if (!moved.isValid()) {
            out << "no other open task with a context is shown for today" << Qt::endl;
            return false;
        }
        const QString movedUid = moved.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        const QPoint tomorrow = bar->segmentRect(bar->todaySegment() + 1).center();
        bool taken = false;
        noteChanging(db, steps->drop, movedUid);
        noteTimes(steps->drop, recordingWrites(db, steps->drop, [&] {
            return untilCounted(watch, pane, [&] {
                taken = dropTask(bar, movedUid, movedUid, tomorrow, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
            }, true, 0, &steps->dropIn);
        }));
        noteShown(db, steps->drop, pane, true);
        if (!taken || pane.actionModel()->indexForUID(movedUid).isValid()) {
            out << "the task dropped on tomorrow's segment is still shown for today" << Qt::endl;
            return false;
        }
    }
    return true;
}

// The steps' rows of the table and their figures.
void printReviewSteps(const ReviewSteps& steps, const QString& label, int taskCount, QStringList* figures)
{
    for (const Step* step : { &steps.firstClick, &steps.click, &steps.completion, &steps.drop }) {
        printStep(*step);
        *figures << stallFigure(*step, label, taskCount);
    }
    const auto in = [](const BadgesIn& badges) {
        return QStringLiteral("%1/%2").arg(ms(median(badges.today)), 0, 'f', 0).arg(ms(median(badges.all)), 0, 'f', 0);
    };
    out << QStringLiteral("date bar's badges in after the input (today's/all), ms: first click %1, click %2, "
                          "completion %3, drop %4\n")
               .arg(in(steps.firstIn), in(steps.clickIn), in(steps.completionIn), in(steps.dropIn));
}

// Leaving a long list: Review Everything shown whole after another long list was let go
// (its pages go back to the system as the list is in, as in the window), then at once a
// click on the Inbox in the library, timed until the Inbox is painted whole, with the
// longest stall meanwhile. The window's work to let a list go does not grow with its rows.
// False, said on out, where a click did not show the list it should.
bool measureLeaving(QSqlDatabase db, MainWindow& window, StepWatch& watch, int runs, Step* step)
{
    NuActionDockWidget& pane = *window.actionDock();
    NuProjectTreeWidget* library = window.libraryTree();
    const QModelIndex everything = window.libraryModel()->indexForUID(QString(KyListIds::ReviewEverything));
    const QModelIndex inbox = window.libraryModel()->indexForUID(QString(KyListIds::Inbox));
    for (int run = 0; run < runs; ++run) {
        for (const QModelIndex& shown : { everything, inbox, everything })
            watch.run([&] { clickRow(library, shown); }, true);
        if (pane.currentListUID() != KyListIds::ReviewEverything || pane.actionModel()->isLoading()) {
            out << "the library click did not show Review Everything whole" << Qt::endl;
            return false;
        }
        const int left = pane.actionModel()->rowCount();
        noteTimes(*step, watch.run([&] { clickRow(library, inbox); }, true));
        if (pane.currentListUID() != KyListIds::Inbox) {
            out << "the library click did not show the Inbox" << Qt::endl;
            return false;
        }
        noteShown(db, *step, pane);
        // The rows of the list left, not of the Inbox.
        step->rows = left;
    }
    return true;
}

// Bytes the process's threads have read through system calls so far (SQLite reads the
// file's pages so), each thread's count from its start; 0 where the system does not tell.
qint64 bytesRead()
{
    qint64 read = 0;
    const QDir threads(QStringLiteral("/proc/self/task"));
    for (const QString& thread : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile io(threads.filePath(thread + QStringLiteral("/io")));
        if (!io.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                read += line.mid(6).trimmed().toLongLong();
        }
    }
    return read;
}

// A search cleared over a long list: Review Everything shown whole, a search key typed and
// its result in, then the search cleared by Backspace, timed until Review Everything is
// painted whole again, with the bytes every thread read meanwhile. The C read of the list's
// statement reads its table once: so do the list's threads, beside the decorations. False,
// said on out, where the steps did not show the lists they should.
struct ClearedSearch {
    Step step { QStringLiteral("search cleared, the whole list again") };
    QList<qint64> bytes;
    qint64 floorBytes = 0;
};

bool measureClearedSearch(MainWindow& window, QSqlDatabase db, StepWatch& watch, int runs, ClearedSearch* cleared)
{
    NuActionDockWidget& pane = *window.actionDock();
    NuProjectTreeWidget* library = window.libraryTree();
    const QModelIndex everything = window.libraryModel()->indexForUID(QString(KyListIds::ReviewEverything));
    for (int run = 0; run < runs; ++run) {
        watch.run([&] { clickRow(library, everything); }, true);
        watch.run([&] { typeKey(pane.searchField(), Qt::Key_B, QStringLiteral("b")); }, true);
        TaskListThreads::pool()->waitForDone();
        if (pane.listParams().searchText != QLatin1String("b")) {
            out << "the key typed in the search field did not search" << Qt::endl;
            return false;
        }
        const qint64 before = bytesRead();
        noteTimes(cleared->step,
                  watch.run([&] { typeKey(pane.searchField(), Qt::Key_Backspace, QString()); }, true));
        TaskListThreads::pool()->waitForDone();
        cleared->bytes << bytesRead() - before;
        if (pane.currentListUID() != KyListIds::ReviewEverything || !pane.listParams().searchText.isEmpty()) {
            out << "the search cleared did not show Review Everything" << Qt::endl;
            return false;
        }
    }
    int rows = 0;
    const qint64 before = bytesRead();
    cListRead(db, pane.listParams(), &rows);
    cleared->floorBytes = qMax<qint64>(1, bytesRead() - before);
    return true;
}

void printClearedSearch(const ClearedSearch& cleared, qint64 floor, const QString& label, QStringList* figures)
{
    const Step& step = cleared.step;
    out << QStringLiteral("%1 %2 %3 %4 %5\n").arg(step.name, -40).arg(step.rows, 8)
               .arg(ms(median(step.firstScreenful)), 10, 'f', 1).arg(ms(median(step.whole)), 10, 'f', 1)
               .arg(ms(median(step.stalls)), 10, 'f', 1);
    out << QStringLiteral("bytes read for the search cleared %1 MB, by the C read of its statement %2 MB\n")
               .arg(median(cleared.bytes) / 1e6, 0, 'f', 0).arg(cleared.floorBytes / 1e6, 0, 'f', 0);
    *figures << figureLine(QStringLiteral("search cleared to the whole list painted, %1").arg(label),
                           double(median(step.whole)) / floor, 3);
    *figures << figureLine(QStringLiteral("bytes read for a cleared search against its C read, %1").arg(label),
                           double(median(cleared.bytes)) / cleared.floorBytes, 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start-up.
    KyHeapPolicy::install();
    QTemporaryDir home;
    for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
    {
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    }
    QStringList args = app.arguments().mid(1);
    int taskCount = 100000;
    int runs = 3;
    QString fixture;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--runs") && !args.isEmpty())
            runs = qMax(1, args.takeFirst().toInt());
        else if (arg == QLatin1String("--fixture") && !args.isEmpty())
            fixture = args.takeFirst();
        else
            taskCount = arg.toInt();
    }
    QTemporaryDir dir;
    // The steps complete and move tasks: a kept fixture is copied, never used itself.
    QSqlDatabase db = openFixtureCopy(fixture, dir.filePath(QStringLiteral("bench.sqlite")), taskCount, out);
    if (!db.isValid())
        return 1;
    out << "Main window on " << taskCount << " tasks, median of " << runs
        << " runs: each step timed in the window's event loop until its first screenful and its whole list "
           "are painted, with the longest time the event loop was held meanwhile.\n";

    QStringList figures;
    for (const bool statistics : plannerStatisticsStates()) {
        if (!setPlannerStatistics(db, statistics, out))
            return 1;
        const QString label = plannerStatisticsLabel(statistics);
        // Each window starts as a new session would: no repeating series tested before.
        KyRepeatWindow::forgetAnswers();
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        NuActionDockWidget& pane = *window.actionDock();
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        NuProjectTreeWidget* library = window.libraryTree();
        const QModelIndex everything = window.libraryModel()->indexForUID(QString(KyListIds::ReviewEverything));
        const QModelIndex inbox = window.libraryModel()->indexForUID(QString(KyListIds::Inbox));
        const QModelIndex largestProject = window.libraryModel()->indexForUID(QStringLiteral("project-0"));
        StepWatch watch(pane);

        Step switchStep { QStringLiteral("library click to Review Everything") };
        Step keyStep { QStringLiteral("search keystroke (\"b\")") };
        Step clearStep { QStringLiteral("search cleared") };
        Step commandStep { QStringLiteral("completion of a task with a context") };
        Step fillingStep { QStringLiteral("completion while the list fills in") };
        Step dropStep { QStringLiteral("sub-task drop in the largest project") };
        Step typedStep { QStringLiteral("last of six search keys, 30 ms apart") };
        Step aloneStep { QStringLiteral("that last search key alone") };
        // The steps with a stall figure, each against its own floor.
        QList<Step*> stalledSteps { &switchStep, &keyStep, &clearStep, &commandStep, &fillingStep, &dropStep };
        QSet<QString> completed;
        QSet<QString> dropped;
        // The yardstick's list, as the library click shows it (the runs end on another list).
        TaskListParams everythingList;
        // The search's own yardstick: its statement's C read, taken as Review Everything's is.
        TaskListParams searchList;
        const auto note = [](Step& step, const StepWatch::Times& t) {
            step.firstScreenful << t.firstScreenful;
            step.whole << t.whole;
            step.stalls << t.longestStall;
            step.rows = qMax(step.rows, t.rows);
        };
        // The yardstick is read between the runs as well as after them: a virtual machine's speed
        // can change by half from one run to the next, and the floor is to meet it as the steps did.
        int cRows = 0;
        QList<qint64> cReads;
        int searchRows = 0;
        QList<qint64> searchReads;
        for (int run = 0; run < runs; ++run) {
            if (run > 0) {
                TaskListThreads::pool()->waitForDone();
                cReads << cListRead(db, everythingList, &cRows);
                searchReads << cListRead(db, searchList, &searchRows);
                if (!measureFloors(db, stalledSteps))
                    return 1;
            }
            clickRow(library, inbox);
            watch.run([] {}, false, 200);
            note(switchStep, watch.run([&] { clickRow(library, everything); }, true));
            if (pane.currentListUID() != KyListIds::ReviewEverything
                || pane.itemSorting() != TaskListParams::SortFlagged) {
                out << "the library click did not show Review Everything in the default order" << Qt::endl;
                return 1;
            }
            everythingList = pane.listParams();
            noteShown(db, switchStep, pane);
            const QModelIndex task = openTaskWithContext(*pane.actionModel(), &completed);
            if (!task.isValid()) {
                out << "no open task with a context is shown" << Qt::endl;
                return 1;
            }
            const QString taskUid = task.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            const QPoint box = completionBoxOf(tree, task);
            noteChanging(db, commandStep, taskUid);
            note(commandStep, recordingWrites(db, commandStep, [&] {
                return watch.run([&] { click(tree->viewport(), box); }, false, 500);
            }));
            noteShown(db, commandStep, pane);
            if (pane.actionModel()->indexForUID(taskUid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data()
                    .toString().isEmpty()) {
                out << "the click on the completion box did not complete the task" << Qt::endl;
                return 1;
            }
            note(keyStep, watch.run([&] { typeKey(pane.searchField(), Qt::Key_B, QStringLiteral("b")); }, true));
            searchList = pane.listParams();
            noteShown(db, keyStep, pane);
            note(clearStep, watch.run([&] { typeKey(pane.searchField(), Qt::Key_Backspace, QString()); }, true));
            noteShown(db, clearStep, pane);

            // A search typed a key each 30 ms: each key's list replaces the one before while
            // it still comes. Then the same last key typed with the list before it in and
            // its threads done. No task holds the word: each list is read to its end.
            const QString typed = QStringLiteral("quartz");
            typeLetters(pane.searchField(), typed.left(typed.size() - 1), 30);
            note(typedStep, watch.run([&] { typeLetter(pane.searchField(), typed.back()); }, true));
            watch.run([&] { typeKey(pane.searchField(), Qt::Key_Backspace, QString()); }, true);
            TaskListThreads::pool()->waitForDone();
            note(aloneStep, watch.run([&] { typeLetter(pane.searchField(), typed.back()); }, true));
            watch.run([&] { pane.searchField()->clear(); }, true);
            if (!pane.listParams().searchText.isEmpty()) {
                out << "the typed search was not cleared" << Qt::endl;
                return 1;
            }

            // Review Everything shown again from the library: the whole list on show is let
            // go while the new one fills in, and meanwhile a shown task is completed. What
            // the steps before let go is freed first.
            TaskListThreads::pool()->waitForDone();
            QString fillingUid;
            note(fillingStep, recordingWrites(db, fillingStep, [&] {
                return watch.run([&] { clickRow(library, everything); }, true, 500, [&] {
                    ActionModel* model = pane.actionModel();
                    const QModelIndex shown = model ? openTaskWithContext(*model, &completed) : QModelIndex();
                    if (!shown.isValid())
                        return;
                    fillingUid = shown.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
                    noteChanging(db, fillingStep, fillingUid);
                    click(tree->viewport(), completionBoxOf(tree, shown));
                });
            }));
            noteShown(db, fillingStep, pane);
            if (fillingUid.isEmpty() || !watch.givenWhileLoading()) {
                out << "no open task with a context was shown while Review Everything filled in" << Qt::endl;
                return 1;
            }
            if (pane.actionModel()->indexForUID(fillingUid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data()
                    .toString().isEmpty()) {
                out << "the click on the completion box while the list filled in did not complete the task"
                    << Qt::endl;
                return 1;
            }

            // The largest project in full, then one of its top tasks dropped below its first row.
            watch.run([&] { clickRow(library, largestProject); }, true);
            ActionModel* project = pane.actionModel();
            const QModelIndex leaf = project ? topLeaf(*project, &dropped) : QModelIndex();
            if (pane.currentListUID() != QLatin1String("project-0") || !leaf.isValid()) {
                out << "the library click did not show the largest project with a top task to drop" << Qt::endl;
                return 1;
            }
            const QString leafUid = leaf.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            const QModelIndex first = project->index(0, 0);
            const QString firstUid = first.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            tree->scrollTo(first);
            const QPoint on(40, tree->visualRect(first).center().y());
            bool taken = false;
            noteChanging(db, dropStep, leafUid);
            note(dropStep, recordingWrites(db, dropStep, [&] {
                return watch.run([&] {
                    taken = dropTask(tree->viewport(), leafUid, leafUid, on,
                                     Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
                }, false, 500);
            }));
            noteShown(db, dropStep, pane);
            const QModelIndex placed = pane.actionModel()->indexForUID(leafUid);
            if (!taken || placed.parent().siblingAtColumn(KyTaskColumns::ColUid).data().toString() != firstUid) {
                out << "the dropped task is not shown below the row it was dropped on" << Qt::endl;
                return 1;
            }
        }

        ReviewSteps reviewSteps;
        if (!measureReviewNextSteps(db, window, watch, runs, &completed, &reviewSteps))
            return 1;
        Step leavingStep { QStringLiteral("library click leaving Review Everything for the Inbox") };
        if (!measureLeaving(db, window, watch, runs, &leavingStep))
            return 1;
        ClearedSearch clearedSearch;
        if (!measureClearedSearch(window, db, watch, runs, &clearedSearch))
            return 1;
        stalledSteps << &reviewSteps.firstClick << &reviewSteps.click << &reviewSteps.completion << &reviewSteps.drop << &leavingStep;

        everythingList.searchText.clear();
        TaskListThreads::pool()->waitForDone();
        for (int run = 0; run < runs; ++run) {
            cReads << cListRead(db, everythingList, &cRows);
            searchReads << cListRead(db, searchList, &searchRows);
            if (!measureFloors(db, stalledSteps))
                return 1;
        }
        const qint64 floor = qMax<qint64>(1, median(cReads));
        const qint64 searchFloor = qMax<qint64>(1, median(searchReads));

        out << "\n" << label << ": C read of Review Everything's statement " << cRows << " rows, "
            << QString::number(ms(floor), 'f', 1) << " ms; of the search \"" << searchList.searchText << "\" "
            << searchRows << " rows, " << QString::number(ms(searchFloor), 'f', 1) << " ms\n";
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n").arg("step", -40).arg("rows", 8).arg("first ms", 10)
                   .arg("whole ms", 10).arg("stall ms", 10).arg("read ms", 10).arg("write ms", 10);
        for (const Step* step :
             { &switchStep, &keyStep, &clearStep, &commandStep, &fillingStep, &dropStep, &typedStep, &aloneStep })
            printStep(*step);
        figures << figureLine(QStringLiteral("library click to the first screenful painted, %1").arg(label),
                              double(median(switchStep.firstScreenful)) / floor, 0.2);
        figures << figureLine(QStringLiteral("library click to the whole list painted, %1").arg(label),
                              double(median(switchStep.whole)) / floor, 3);
        // A search's first rows come once its whole statement is sorted: its C read is their floor
        // too, and the rows' nodes and decorations and the paint come on top (as for every list,
        // whose load the list figures hold to 2.5 of its C read).
        figures << figureLine(QStringLiteral("search keystroke to its first rows painted, against its C read, %1")
                                  .arg(label),
                              double(median(keyStep.firstScreenful)) / searchFloor, 1.5);
        figures << figureLine(QStringLiteral("search keystroke to its whole result painted, against its C read, %1")
                                  .arg(label),
                              double(median(keyStep.whole)) / searchFloor, 2.5);
        // Against the same key typed alone: the lists the keys before asked for stop at once.
        figures << figureLine(QStringLiteral("last of six typed search keys against it alone, %1").arg(label),
                              double(median(typedStep.whole)) / qMax<qint64>(1, median(aloneStep.whole)), 2);
        for (const Step* step : { &switchStep, &keyStep, &clearStep, &commandStep, &fillingStep, &dropStep })
            figures << stallFigure(*step, label, taskCount);
        printReviewSteps(reviewSteps, label, taskCount, &figures);
        printStep(leavingStep);
        figures << stallFigure(leavingStep, label, taskCount);
        printClearedSearch(clearedSearch, floor, label, &figures);
        window.close();
    }
    out << "\n";
    for (const QString& line : std::as_const(figures))
        out << line;
    out.flush();
    return 0;
}
