/*
 * Checks which library rows take which dragged payload. The rules are first put to
 * NuLibraryDropAcceptance::decide() with nothing but a model, then drag events are sent to a real
 * tree to see that it follows them and keeps its highlight and drag state in step. payload() turns
 * the short names used in the test tables into mime data, and the rows are found by uid in the
 * model built from kFixture.
 */
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nulibrarydropacceptance.h"
#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "widgets/kydragpayload.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

// Both types are columns of the test tables, which store values as QVariant. The declarations have
// to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(NuLibraryDropAcceptance::Outcome)
Q_DECLARE_METATYPE(Qt::DropAction)

namespace {

// Projects and contexts each go three levels deep, so that a drop can be tried on the dragged row
// itself, its child and its grandchild: pH, pK, pF and cAnna, cPhone, cMail.
const char* const kFixture = R"(
project Home  uid=pH
  project Kitchen  uid=pK
    project Fridge  uid=pF
project Garden  uid=pG
context Anna  uid=cAnna
  context Phone  uid=cPhone
    context Voicemail  uid=cMail
context Desk  uid=cDesk
)";

// The caller owns the result and must keep it alive as long as an event points to it. A kind not
// named here, such as "other", gets a format that the library does not know.
std::unique_ptr<QMimeData> payload(const QString& kind)
{
    if (kind == QLatin1String("task"))
        return std::unique_ptr<QMimeData>(KyDragPayload::forTask(QStringLiteral("t1"), QStringLiteral("pH"),
                                                                 QStringLiteral("Task")));
    if (kind == QLatin1String("project Home"))
        return std::unique_ptr<QMimeData>(KyDragPayload::forLibraryRow(QStringLiteral("P"), QStringLiteral("pH"),
                                                                       QStringLiteral("Home")));
    if (kind == QLatin1String("context Anna"))
        return std::unique_ptr<QMimeData>(KyDragPayload::forLibraryRow(QStringLiteral("C"), QStringLiteral("cAnna"),
                                                                       QStringLiteral("Anna")));
    auto mime = std::make_unique<QMimeData>();
    // The two cards differ by one character to test the limit: 11 for the first line, 1 for the
    // line break and 10 for "VERSION:3." make 22, and the final 0 makes 23.
    if (kind == QLatin1String("links"))
        mime->setUrls({ QUrl(QStringLiteral("https://example.org")) });
    else if (kind == QLatin1String("card of 22"))
        mime->setText(QStringLiteral("BEGIN:VCARD\nVERSION:3."));
    else if (kind == QLatin1String("card of 23"))
        mime->setText(QStringLiteral("BEGIN:VCARD\nVERSION:3.0"));
    else if (kind == QLatin1String("text"))
        mime->setText(QStringLiteral("a plain text longer than twenty-two characters"));
    else
        mime->setData(QStringLiteral("application/octet-stream"), "x");
    return mime;
}

} // namespace

class TestLibraryDropAcceptance : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    // Each entry becomes a test row named after its parts, such as "task over pG". A refusal goes
    // with IgnoreAction throughout; tasks, projects and contexts are moved, while links and cards
    // are copied because something new is made from them.
    void rules_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<QString>("row"); // the row's uid
        QTest::addColumn<NuLibraryDropAcceptance::Outcome>("outcome");
        QTest::addColumn<Qt::DropAction>("action");

        const auto accept = NuLibraryDropAcceptance::Accept;
        const auto refuse = NuLibraryDropAcceptance::Refuse;
        const Qt::DropAction none = Qt::IgnoreAction;
        // Plain character pointers keep the table to one short line for each case; they become
        // QString when the rows are added.
        struct Row { const char* drag; const char* row; NuLibraryDropAcceptance::Outcome outcome; Qt::DropAction action; };
        const Row rows[] = {
            // Tasks go into projects and the fixed lists.
            { "task", "pG", accept, Qt::MoveAction },
            { "task", "GLOBAL INBOX", accept, Qt::MoveAction },
            { "task", "GLOBAL COMPLETED", accept, Qt::MoveAction },
            { "task", "GLOBAL DELETED", accept, Qt::MoveAction },
            { "task", "INTERNAL REVIEW NEXT STEPS", refuse, none },
            { "task", "INTERNAL PROJECT DASHBOARD", refuse, none },
            { "task", "cAnna", refuse, none },
            { "task", "INTERNAL PROJECTS", refuse, none },
            // Projects below projects, never below themselves.
            { "project Home", "pH", refuse, none },
            { "project Home", "pK", refuse, none },
            { "project Home", "pF", refuse, none },
            { "project Home", "pG", accept, Qt::MoveAction },
            { "project Home", "INTERNAL PROJECTS", accept, Qt::MoveAction },
            { "project Home", "INTERNAL CONTEXTS", refuse, none },
            { "project Home", "cDesk", refuse, none },
            { "project Home", "GLOBAL INBOX", refuse, none },
            { "project Home", "INTERNAL REVIEW FLAGGED", refuse, none },
            // Contexts below contexts.
            { "context Anna", "cAnna", refuse, none },
            { "context Anna", "cPhone", refuse, none },
            { "context Anna", "cMail", refuse, none },
            { "context Anna", "cDesk", accept, Qt::MoveAction },
            { "context Anna", "INTERNAL CONTEXTS", accept, Qt::MoveAction },
            { "context Anna", "pH", refuse, none },
            { "context Anna", "INTERNAL PROJECTS", refuse, none },
            // Links become tasks of a project, the Inbox or a context.
            { "links", "pF", accept, Qt::CopyAction },
            { "links", "GLOBAL INBOX", accept, Qt::CopyAction },
            { "links", "cPhone", accept, Qt::CopyAction },
            { "links", "GLOBAL COMPLETED", refuse, none },
            { "links", "GLOBAL DELETED", refuse, none },
            { "links", "INTERNAL PROJECT DASHBOARD", refuse, none },
            { "links", "INTERNAL REVIEW EVERYTHING", refuse, none },
            { "links", "INTERNAL PROJECTS", refuse, none },
            { "links", "INTERNAL FOCUS", refuse, none },
            // Address cards become contexts.
            { "card of 22", "cAnna", refuse, none },
            { "card of 23", "cAnna", accept, Qt::CopyAction },
            { "card of 23", "pH", refuse, none },
            { "card of 23", "INTERNAL CONTEXTS", refuse, none },
            { "text", "cAnna", refuse, none },
            { "text", "pH", refuse, none },
            { "other", "pH", refuse, none },
        };
        for (const Row& row : rows)
            QTest::addRow("%s over %s", row.drag, row.row) << QString::fromLatin1(row.drag)
                                                           << QString::fromLatin1(row.row) << row.outcome << row.action;
    }

    // Asks for the decision without a widget or an event. The model is passed along because the
    // uid and type of a row do not tell whether it lies below the dragged one: Fridge is refused
    // for Home only through its parent Kitchen.
    void rules()
    {
        QFETCH(QString, drag);
        QFETCH(QString, row);
        QFETCH(NuLibraryDropAcceptance::Outcome, outcome);
        QFETCH(Qt::DropAction, action);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        const QModelIndex index = model.indexForUID(row);
        // Stops a misspelt uid here; otherwise it could pass as one of the many refusals.
        QVERIFY2(index.isValid(), qPrintable(row));
        const QString type = index.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
        const std::unique_ptr<QMimeData> mime = payload(drag);
        const NuLibraryDropAcceptance::Decision decision = NuLibraryDropAcceptance::decide(mime.get(), type, row, &model);
        QCOMPARE(decision.outcome, outcome);
        QCOMPARE(decision.action, action);
    }

    // Over the tree: every drag that enters is taken, each move decides per row, whatever the keys.
    void overTheTree_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Qt::DropAction>("action");
        // Control commonly asks for a copy and Shift for a move. The two rows with keys therefore
        // expect the opposite of what the key asks for, which shows that the payload alone sets
        // the action.
        QTest::newRow("task over a project with control") << "task" << "pG" << int(Qt::ControlModifier) << true
                                                          << Qt::MoveAction;
        QTest::newRow("links over a project with shift") << "links" << "pG" << int(Qt::ShiftModifier) << true
                                                         << Qt::CopyAction;
        QTest::newRow("links over the Trash") << "links" << "GLOBAL DELETED" << 0 << false << Qt::IgnoreAction;
        QTest::newRow("project over its child") << "project Home" << "pK" << 0 << false << Qt::IgnoreAction;
    }

    // Sends enter, move and leave in the order a platform does. The drag state must hold from the
    // enter to the leave, while the highlight depends on the row.
    void overTheTree()
    {
        QFETCH(QString, drag);
        QFETCH(QString, row);
        QFETCH(int, modifiers);
        QFETCH(bool, accepted);
        QFETCH(Qt::DropAction, action);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        dock.resize(300, 700);
        dock.show();
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        const QModelIndex index = dock.projectModel()->indexForUID(row);
        const QPoint at = tree->visualRect(index).center();
        const std::unique_ptr<QMimeData> mime = payload(drag);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        const Qt::KeyboardModifiers keys(modifiers);

        QDragEnterEvent enter(at, offered, mime.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(tree->viewport(), &enter);
        // Accepted even where the row will refuse: Qt sends moves on only to a widget that took
        // the enter, so refusing here would shut out the other rows as well.
        QVERIFY(enter.isAccepted());
        // The enter proposes a move for links too; their copy action is set by the move event
        // below.
        QCOMPARE(enter.dropAction(), Qt::MoveAction);
        QVERIFY(tree->isInDragOperation());

        QDragMoveEvent move(at, offered, mime.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(tree->viewport(), &move);
        QCOMPARE(move.isAccepted(), accepted);
        QCOMPARE(move.dropAction(), action);
        // A refusing row does not end the drag, as the pointer may go on to a row that accepts.
        QVERIFY(tree->isInDragOperation());
        // The highlighted row: the row under the pointer, unless it refused.
        QCOMPARE(tree->currentDragTarget().isValid(), accepted);
        if (accepted)
            QCOMPARE(tree->currentDragTarget().siblingAtColumn(ProjectItem::UidColumn).data().toString(), row);

        QDragLeaveEvent leave;
        QApplication::sendEvent(tree->viewport(), &leave);
        QVERIFY(!tree->isInDragOperation());
    }

    // Goes through three endings: a move to empty space clears the highlight, a drop there ends
    // the drag, and a press ends a drag for which neither leave nor drop arrived.
    void aPressEndsTheHighlightAndEmptySpaceDecidesNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        // Tall enough to leave free space below the last row, which is checked below before it is
        // used.
        dock.resize(300, 900);
        dock.show();
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        const std::unique_ptr<QMimeData> mime = payload(QStringLiteral("task"));
        const QPoint inbox = tree->visualRect(dock.projectModel()->indexForUID(QStringLiteral("GLOBAL INBOX"))).center();
        QDragEnterEvent enter(inbox, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        // The enter already highlights the row under it, before the first move.
        QVERIFY(tree->currentDragTarget().isValid());

        // Below the last row: no row, no decision.
        const QPoint empty(20, tree->viewport()->height() - 3);
        QVERIFY(!tree->indexAt(empty).isValid());
        QDragMoveEvent move(empty, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // A copy is something the tree would not choose for a task. Finding it unchanged after the
        // event shows that no decision was made. It has to be among the offered actions for the
        // event to keep it.
        move.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(tree->viewport(), &move);
        QCOMPARE(move.dropAction(), Qt::CopyAction);
        QVERIFY(!tree->currentDragTarget().isValid());

        QDropEvent drop(empty, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        QVERIFY(!tree->isInDragOperation());

        // Highlights a row once more, since the drop has ended the first drag; without this the
        // checks after the press would hold even if the press did nothing.
        QDragEnterEvent again(inbox, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &again);
        QVERIFY(tree->currentDragTarget().isValid());
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, inbox);
        QVERIFY(!tree->currentDragTarget().isValid());
        QVERIFY(!tree->isInDragOperation());
    }
};

MERIVON_TEST_MAIN(TestLibraryDropAcceptance)
#include "tst_librarydropacceptance.moc"
