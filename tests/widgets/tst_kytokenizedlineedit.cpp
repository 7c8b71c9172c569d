#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "widgets/kyactionbarbutton.h"
#include "widgets/kytokenizedlineedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QMimeData>

namespace {
const char* const kContexts = R"(
    context Home  uid=cHome
    context Office  uid=cOffice
)";

// The field's own drop handling, as the window system hands it a drop.
struct DropField : KyTokenizedLineEdit
{
    bool drop(const QString& format, const QByteArray& bytes)
    {
        QMimeData data;
        data.setData(format, bytes);
        QDropEvent event(QPointF(10, 5), Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&event);
        return event.isAccepted();
    }
};
} // namespace

class TestKyTokenizedLineEdit : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void typedFragmentsBecomeContexts_data() { TestDatabase::addDriverColumn(); }
    void typedFragmentsBecomeContexts()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kContexts);
        KyTokenizedLineEdit field;
        field.resize(400, 16);
        field.show();
        QSignalSpy created(&field, &KyTokenizedLineEdit::newTokenCreated);

        // A comma in an empty field is text; with text it commits the fragment as a new context,
        // even when a context of that name exists.
        QTest::keyClick(&field, Qt::Key_Comma);
        QCOMPARE(field.text(), QStringLiteral(","));
        field.clear();
        QTest::keyClicks(&field, QStringLiteral("Home"));
        QTest::keyClick(&field, Qt::Key_Comma);
        QCOMPARE(created.count(), 1);
        QVERIFY(field.hasNewTokenCreated());
        QCOMPARE(field.text(), QString());
        QCOMPARE(field.tokenList().size(), 1);
        const QString uid = field.tokenList().first().value(0);
        QVERIFY(uid != QLatin1String("cHome"));
        QCOMPARE(TestSql::value(db, "select subject from nucontexts where uid=?", { uid }).toString(), QStringLiteral("Home"));
        QCOMPARE(TestSql::value(db, "select count(*) from nucontexts where subject='Home'").toInt(), 2);

        // A selected pill goes with Backspace, even with text typed.
        QTest::keyClicks(&field, QStringLiteral("Of"));
        const QRect pill = field.tokenRects().first();
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, pill.center());
        QCOMPARE(field.selectedToken(), 0);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.tokenList().size(), 0);
        QCOMPARE(field.text(), QStringLiteral("Of"));
    }

    void dropsAndButtons()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kContexts);
        DropField field;
        field.resize(400, 16);
        field.show();
        // A dropped library context becomes a pill; anything else is refused.
        QVERIFY(field.drop(QStringLiteral("tessaflume/nucontexts_uid"), QByteArray("cOffice\0rest", 12)));
        QCOMPARE(field.tokenList(), QList<QStringList>({ { "cOffice", "", "Office" } }));
        QVERIFY(!field.drop(QStringLiteral("text/plain"), "cHome"));
        QCOMPARE(field.tokenList().size(), 1);

        // Role buttons only once a task is set, at the right end.
        field.updateLayout();
        QVERIFY(field.roleButton(0)->isHidden());
        field.setTaskReference(QModelIndex(), QStringLiteral("task"));
        field.updateLayout();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!field.roleButton(i)->isHidden());
            QCOMPARE(field.roleButton(i)->geometry(), QRect(400 - 62 + 12 * i, 0, 13, 16));
        }
        // The typed fragment ends five line heights before the right edge.
        const int fh = field.fontMetrics().height();
        QCOMPARE(field.tokenFragmentRect().right(), 400 - 3 - 5 * fh);
    }

    void completionUsesExistingContexts()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kContexts);
        KyTokenizedLineEdit field;
        field.resize(400, 16);
        field.show();
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("Off"));
        QTRY_VERIFY(field.completer()->popup()->isVisible());
        QTest::keyClick(field.completer()->popup(), Qt::Key_Return);
        QCOMPARE(field.tokenList(), QList<QStringList>({ { "cOffice", "", "Office" } }));
        QCOMPARE(TestSql::value(db, "select count(*) from nucontexts").toInt(), 2);
        // An end-of-word character closes the list.
        QTest::keyClicks(&field, QStringLiteral("Ho"));
        QTRY_VERIFY(field.completer()->popup()->isVisible());
        QTest::keyClick(&field, Qt::Key_Minus);
        QVERIFY(!field.completer()->popup()->isVisible());
    }
};

MERIVON_TEST_MAIN(TestKyTokenizedLineEdit)
#include "tst_kytokenizedlineedit.moc"
