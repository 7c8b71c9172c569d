/*
 * Checks that an undo/redo record hands back the action type, item id, field name and old and new
 * values it was given, through its constructor or its setters. Qt Test runs each private slot as a
 * separate case. The second case covers completion and reopening, where empty or non-empty text
 * tells the two apart.
 */
#include <QDateTime>

#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "testenvironment.h"

class TestUndoRedoObject : public QObject
{
    Q_OBJECT
private slots:
    void constructorFillsEveryField()
    {
        QObject owner;
        // The stack-allocated owner deletes the record as its child, even when a failed QCOMPARE
        // returns early.
        auto* record = new UndoRedoObject(1, QStringLiteral("2011-06-08 06:05:54 123 +0000/host"),
                                          QStringLiteral("nuprojects_uid"), QStringLiteral("P-OLD"),
                                          QStringLiteral("P-NEW"), &owner);
        QCOMPARE(record->parent(), &owner);
        QCOMPARE(record->actionType(), int(UndoRedoObject::TaskMoved));
        QCOMPARE(record->itemUID(), QStringLiteral("2011-06-08 06:05:54 123 +0000/host"));
        QCOMPARE(record->changedField(), QStringLiteral("nuprojects_uid"));
        QCOMPARE(record->oldValue().toString(), QStringLiteral("P-OLD"));
        QCOMPARE(record->newValue().toString(), QStringLiteral("P-NEW"));

        // Raw numbers are compared with the enum, pinning 1 to TaskMoved and 2 to TaskDeleted.
        record->setActionType(2);
        record->setItemUID(QStringLiteral("T2"));
        record->setChangedField(QStringLiteral("deleted_flag"));
        record->setOldValue(QString());
        record->setNewValue(QStringLiteral("1"));
        QCOMPARE(record->actionType(), int(UndoRedoObject::TaskDeleted));
        QCOMPARE(record->itemUID(), QStringLiteral("T2"));
        QCOMPARE(record->changedField(), QStringLiteral("deleted_flag"));
        QVERIFY(record->oldValue().toString().isEmpty());
        QCOMPARE(record->newValue().toString(), QStringLiteral("1"));
    }

    // Redo of a completion reads the new value as text: a completion moment must not read empty,
    // a reopening must.
    void completionValuesReadAsTextForRedo()
    {
        KyClock::setFixedDateTime(QDateTime(QDate(2011, 6, 8), QTime(10, 0), Qt::UTC));
        const UndoRedoObject completed(4, QStringLiteral("T1"), QStringLiteral("completed_dt"), QString(),
                                       KyClock::currentDateTime());
        // Reset before the checks, because a failing one returns at once and would skip it.
        KyClock::setFixedDateTime(QDateTime());
        // The variant must keep a real date-time; its text is empty only if that date-time is
        // invalid.
        QCOMPARE(completed.newValue().typeId(), QMetaType::QDateTime);
        QVERIFY(!completed.newValue().toString().isEmpty());
        QVERIFY(completed.oldValue().toString().isEmpty());

        const UndoRedoObject reopened(4, QStringLiteral("T1"), QStringLiteral("completed_dt"),
                                      QStringLiteral("2011-06-08 10:00:00 +0000"), QString());
        QVERIFY(!reopened.oldValue().toString().isEmpty());
        QVERIFY(reopened.newValue().toString().isEmpty());
    }
};

// Q_OBJECT in a .cpp needs the moc output included after the class.
MERIVON_TEST_MAIN(TestUndoRedoObject)
#include "tst_undoredoobject.moc"
