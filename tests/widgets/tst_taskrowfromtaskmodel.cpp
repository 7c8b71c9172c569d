/*
 * Builds a one-task project in a test database, loads it through an ActionModel, and checks that
 * the delegate finds context tokens, attachment count and project name from the row's index alone.
 * It then paints that row as selected and watches two signals: the delegate's sizeHintChanged must
 * arrive once, after painting, while the model's layoutChanged must stay silent. The _data slot
 * supplies the rows that the test is repeated for.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include "fixturetree.h"
#include "models/actionmodel.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "widgets/nuactiondetailsviewdelegate.h"

namespace {
// Opens the delegate's look-ups of the task model to the test.
class Probe : public NuActionDetailsViewDelegate
{
public:
    using NuActionDetailsViewDelegate::attachmentCountForTask;
    using NuActionDetailsViewDelegate::contextTokensForTask;
    using NuActionDetailsViewDelegate::projectNameForProject;
};

} // namespace

class TestTaskRowFromTaskModel : public QObject
{
    Q_OBJECT
private slots:
    void rowReadsTheTaskModel_data() { TestDatabase::addDriverColumn(); }
    void rowReadsTheTaskModel()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The plain link to C2 is written before the role link to C1, so an answer that merely
        // kept insertion order would fail the token checks below.
        MERIVON_FIXTURE(db, R"(
            project Garden  uid=P1
              task Cut the hedge  uid=T1 priority=2 flagged=0 task_type=0 deleted_flag=0
                link C2  uid=L1 role=''
                link C1  uid=L2 role=R
                attachment A1  link=https://example.org type=URL
            context Anna  uid=C1 deleted_flag=0
            context Bench  uid=C2 deleted_flag=0
        )");

        TaskListParams params;
        params.listUID = QStringLiteral("P1");
        ActionModel model(db, params);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex row = model.index(0, 0);
        Probe delegate;
        const QList<QStringList> tokens = delegate.contextTokensForTask(row, QStringLiteral("T1"));
        QCOMPARE(tokens.size(), 2);
        QCOMPARE(tokens.at(0), QStringList({ "C1", "R", "Anna" })); // role assignments before plain ones
        // value() gives an empty string for an index past the end, so a token list that is too
        // short fails the comparison instead of asserting.
        QCOMPARE(tokens.at(1).value(0), QStringLiteral("C2"));
        QCOMPARE(tokens.at(1).value(2), QStringLiteral("Bench"));
        QCOMPARE(delegate.attachmentCountForTask(row, QStringLiteral("T1")), 1);
        QCOMPARE(delegate.projectNameForProject(row, QStringLiteral("P1")), QStringLiteral("Garden"));

        // Painting a newly selected row has the views lay their rows out again, once, after
        // painting; the model itself is not reloaded.
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy relayouts(&delegate, &QAbstractItemDelegate::sizeHintChanged);
        QImage image(600, 42, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 600, 42);
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        delegate.paint(&painter, option, row);
        // The second paint of the same selected row must not ask for a second layout.
        delegate.paint(&painter, option, row);
        painter.end();
        QCOMPARE(relayouts.size(), 0); // never from inside paint
        // The signal needs the event loop, which this macro runs until the count fits or time runs
        // out.
        QTRY_COMPARE(relayouts.size(), 1);
        QCOMPARE(relayouts.at(0).at(0).value<QModelIndex>(), row);
        QCOMPARE(layouts.size(), 0);
    }
};

MERIVON_TEST_MAIN(TestTaskRowFromTaskModel)
#include "tst_taskrowfromtaskmodel.moc"
