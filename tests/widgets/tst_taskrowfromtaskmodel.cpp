#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyleOptionViewItem>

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

bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

class TestTaskRowFromTaskModel : public QObject
{
    Q_OBJECT
private slots:
    void rowReadsTheTaskModel_data() { TestDatabase::addDriverColumn(); }
    void rowReadsTheTaskModel()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(exec(db, "insert into nuprojects (uid, name) values (?, ?)", { "P1", "Garden" }, &error), qPrintable(error));
        QVERIFY2(exec(db, "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, task_type, deleted_flag) "
                          "values (?, ?, ?, ?, ?, ?, ?)",
                      { "T1", "P1", "Cut the hedge", 2, 0, 0, 0 }, &error),
                 qPrintable(error));
        QVERIFY2(exec(db, "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, ?)", { "C1", "Anna", 0 }, &error),
                 qPrintable(error));
        QVERIFY2(exec(db, "insert into nucontexts (uid, subject, deleted_flag) values (?, ?, ?)", { "C2", "Bench", 0 }, &error),
                 qPrintable(error));
        QVERIFY2(exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                      { "L1", "T1", "C2", "" }, &error),
                 qPrintable(error));
        QVERIFY2(exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                      { "L2", "T1", "C1", "R" }, &error),
                 qPrintable(error));
        QVERIFY2(exec(db, "insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)",
                      { "A1", "T1", "https://example.org", "URL" }, &error),
                 qPrintable(error));

        TaskListParams params;
        params.listUID = QStringLiteral("P1");
        ActionModel model(db, params);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex row = model.index(0, 0);
        Probe delegate;
        const QList<QStringList> tokens = delegate.contextTokensForTask(row, QStringLiteral("T1"));
        QCOMPARE(tokens.size(), 2);
        QCOMPARE(tokens.at(0), QStringList({ "C1", "R", "Anna" })); // role assignments before plain ones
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
        delegate.paint(&painter, option, row);
        painter.end();
        QCOMPARE(relayouts.size(), 0); // never from inside paint
        QTRY_COMPARE(relayouts.size(), 1);
        QCOMPARE(relayouts.at(0).at(0).value<QModelIndex>(), row);
        QCOMPARE(layouts.size(), 0);
    }
};

MERIVON_TEST_MAIN(TestTaskRowFromTaskModel)
#include "tst_taskrowfromtaskmodel.moc"
