// TEST_LOCKS: xvfb_screen
// TEST_FONTS: second
// TEST_SCALES: 1.5
// Opening the row editor on a real X display, the clicks and keys going through the X
// server as a user's do: a double click on a row cut off at the bottom of the list opens
// the editor on that row, in view whole; F2 opens the same editor as Return and a double
// click.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "windowfocus.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMap>
#include <QScreen>

namespace {
// Rows fully in view above the one cut off at the bottom.
constexpr int kWholeRows = 4;

QWidget* openEditor(NuActionTreeWidget* tree)
{
    for (QWidget* frame : tree->viewport()->findChildren<QWidget*>(QStringLiteral("editorframe"))) {
        if (frame->isVisible())
            return frame;
    }
    return nullptr;
}

// What the editor shows where: its size, the row's height and each named part's place.
QMap<QString, QRect> editorLayout(NuActionTreeWidget* tree, QWidget* editor)
{
    QMap<QString, QRect> layout;
    layout.insert(QStringLiteral("(editor)"), QRect(QPoint(0, 0), editor->size()));
    layout.insert(QStringLiteral("(row)"), QRect(0, 0, 0, tree->visualRect(tree->currentIndex()).height()));
    for (QWidget* part : editor->findChildren<QWidget*>()) {
        if (!part->objectName().isEmpty() && part->isVisibleTo(editor))
            layout.insert(part->objectName(), QRect(part->mapTo(editor, QPoint(0, 0)), part->size()));
    }
    return layout;
}

QString differences(const QMap<QString, QRect>& expected, const QMap<QString, QRect>& actual)
{
    QStringList found;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QRect other = actual.value(it.key());
        if (other != it.value())
            found << QStringLiteral("%1: %2,%3 %4x%5 instead of %6,%7 %8x%9")
                         .arg(it.key())
                         .arg(other.x()).arg(other.y()).arg(other.width()).arg(other.height())
                         .arg(it.value().x()).arg(it.value().y()).arg(it.value().width()).arg(it.value().height());
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            found << QStringLiteral("%1 shown only here").arg(it.key());
    }
    return found.join(QStringLiteral("; "));
}

QString tasks(const QString& prefix, int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("  task %1 %2  uid=%1%2\n").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return text;
}

// Lays the window out in the screen's room, shows Home's tasks and gives their list the
// focus of the active window; nullptr when it did not get it.
NuActionTreeWidget* showHomeFocused(MainWindow& window)
{
    const QRect room = window.screen()->availableGeometry();
    window.setGeometry(room.x() + 10, room.y() + 30, qMin(1100, room.width() - 20), qMin(650, room.height() - 60));
    window.listNavigator()->goToProject(QStringLiteral("pH"));
    NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
    if (!giveFocus(&window, tree) || !WindowManager::waitUntilActive(&window))
        return nullptr;
    return tree;
}
} // namespace

class TestRowEditingScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    // The first click makes the row current, which scrolls it into view by a whole row:
    // the second lands where the row was, and belongs to it. The editor opens there and
    // scrolls into view whole.
    void doubleClickOnCutOffRowEditsIt_data()
    {
        QTest::addColumn<QString>("project");
        QTest::newRow("last row") << "pShort";
        QTest::newRow("rows below it") << "pLong";
    }
    void doubleClickOnCutOffRowEditsIt()
    {
        QFETCH(QString, project);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("project Short  uid=pShort\n") + tasks(QStringLiteral("S"), kWholeRows + 1)
                                      + QStringLiteral("project Long  uid=pLong\n") + tasks(QStringLiteral("L"), 12));
        MainWindow window;
        const QRect room = window.screen()->availableGeometry();
        window.setGeometry(room.x() + 10, room.y() + 30, qMin(1300, room.width() - 20), 420);
        window.listNavigator()->goToProject(project);
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QVERIFY(WindowManager::waitUntilActive(&window));

        // The window's height leaves the list room for its whole rows and half the next.
        const int rowHeight = tree->visualRect(tree->model()->index(0, 0)).height();
        QVERIFY(rowHeight > 0);
        const int wanted = kWholeRows * rowHeight + rowHeight / 2;
        window.resize(window.width(), window.height() + wanted - tree->viewport()->height());
        QTRY_COMPARE(tree->viewport()->height(), wanted);
        const QModelIndex cut = tree->model()->index(kWholeRows, 0);
        const QString title = cut.data().toString();
        const QRect before = tree->visualRect(cut);
        QVERIFY2(before.top() < wanted && before.bottom() >= wanted,
                 qPrintable(QStringLiteral("row at %1-%2 in %3").arg(before.top()).arg(before.bottom()).arg(wanted)));

        // On the title's line, in the half that shows.
        const QPoint point(before.left() + before.width() / 3, before.top() + rowHeight / 4);
        QVERIFY(WindowManager::doubleClickAt(tree->viewport()->mapToGlobal(point)));
        QTRY_VERIFY(openEditor(tree));
        QWidget* editor = openEditor(tree);
        auto* field = editor->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"));
        QVERIFY(field);
        QCOMPARE(field->text(), title);
        QCOMPARE(tree->currentIndex().row(), kWholeRows);
        QTRY_VERIFY2(tree->viewport()->rect().contains(QRect(editor->mapTo(tree->viewport(), QPoint(0, 0)), editor->size())),
                     qPrintable(QStringLiteral("editor at %1 of %2").arg(editor->mapTo(tree->viewport(), QPoint(0, 0)).y())
                                    .arg(tree->viewport()->height())));
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), title);
        window.close();
    }

    // Return, F2 and a double click open one editor, laid out alike, with the title
    // selected for typing over.
    void everyWayOpensTheSameEditor_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("F2") << "F2";
        QTest::newRow("double click") << "double click";
    }
    void everyWayOpensTheSameEditor()
    {
        QFETCH(QString, way);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            context Outside  uid=cOut
            project Home  uid=pH
              task Paint the fence  uid=T1 comment='White, two coats' location=Garden
                link cOut  role=R
              task Water the plants  uid=T2
        )");
        MainWindow window;
        NuActionTreeWidget* tree = showHomeFocused(window);
        QVERIFY(tree);
        const QModelIndex task = tree->model()->index(0, 0);
        const QRect row = tree->visualRect(task);
        const QPoint onTitle(row.left() + row.width() / 3, row.top() + 8);
        QVERIFY(WindowManager::clickAt(tree->viewport()->mapToGlobal(onTitle)));
        QTRY_COMPARE(tree->currentIndex().row(), 0);

        const auto opened = [tree]() -> QLineEdit* {
            QWidget* editor = openEditor(tree);
            auto* field = editor ? editor->findChild<QLineEdit*>(QStringLiteral("titleLineEdit")) : nullptr;
            return field && field->hasFocus() ? field : nullptr;
        };
        QVERIFY(WindowManager::pressKey(QStringLiteral("Return")));
        QTRY_VERIFY(opened());
        QTest::qWait(200);
        const QMap<QString, QRect> byReturn = editorLayout(tree, openEditor(tree));
        QVERIFY2(byReturn.value(QStringLiteral("(row)")).height() > row.height(),
                 "the edited row takes the editor's height");
        QVERIFY(WindowManager::pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(!openEditor(tree));
        QTRY_COMPARE(tree->visualRect(task).height(), row.height());

        if (way == QLatin1String("F2"))
            QVERIFY(WindowManager::pressKey(QStringLiteral("F2")));
        else
            QVERIFY(WindowManager::doubleClickAt(tree->viewport()->mapToGlobal(onTitle)));
        QTRY_VERIFY(opened());
        QTest::qWait(200);
        QLineEdit* field = opened();
        QVERIFY(field);
        QCOMPARE(field->selectedText(), QStringLiteral("Paint the fence"));
        const QMap<QString, QRect> again = editorLayout(tree, openEditor(tree));
        QVERIFY2(again == byReturn, qPrintable(differences(byReturn, again)));
        window.close();
    }

    // A title typed over the stored one shows alone: right of the typed text the title
    // field, through which the card shows, is bare, with the pointer away from it and on it.
    void theTypedTitleShowsAlone()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            context Outside  uid=cOut
            project Home  uid=pH
              task Paint the whole garden fence twice  uid=T1
                link cOut
        )");
        MainWindow window;
        NuActionTreeWidget* tree = showHomeFocused(window);
        QVERIFY(tree);
        tree->setCurrentIndex(tree->model()->index(0, 0));
        QVERIFY(WindowManager::pressKey(QStringLiteral("Return")));
        QTRY_VERIFY(openEditor(tree));
        auto* field = openEditor(tree)->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(WindowManager::typeText(QStringLiteral("Oil")));
        QTRY_COMPARE(field->text(), QStringLiteral("Oil"));

        // The field right of the typed text, where the stored title ran on, in the field's font.
        const QFontMetrics metrics(field->font());
        const int typedEnd = field->contentsRect().left() + field->textMargins().left()
            + metrics.horizontalAdvance(field->text()) + 2 * metrics.averageCharWidth();
        const QRect rest(typedEnd, 1, field->width() - typedEnd - 2, field->height() - 2);
        QVERIFY2(rest.width() > metrics.horizontalAdvance(QStringLiteral("whole garden")),
                 "the field is too narrow to show what the stored title left");
        const QString tag = QString::fromLatin1(qgetenv("MERIVON_TEST_FONTS")) + QLatin1Char('-')
            + QString::number(window.devicePixelRatioF());
        for (const QPoint pointer : { window.geometry().bottomRight() + QPoint(40, 40),
                                      field->mapToGlobal(QPoint(typedEnd + rest.width() / 2, field->height() / 2)) }) {
            QCursor::setPos(pointer);
            QTest::qWait(200);
            const QImage screen = XvfbScreen::grabWindow(&window);
            const qreal ratio = window.devicePixelRatioF();
            const QRect area = XvfbScreen::inWindow(field, rest, &window);
            const QImage shownRest = screen.copy(QRect(area.topLeft() * ratio, area.size() * ratio));
            XvfbScreen::saveScreenshot(screen.copy(QRect(XvfbScreen::inWindow(field, field->rect(), &window).topLeft() * ratio,
                                                         field->size() * ratio)),
                                       QStringLiteral("row-editor-typed-title-%1.png").arg(tag));
            QCOMPARE(XvfbScreen::paintedPixels(shownRest, shownRest.rect()), 0);
        }
        // The contexts field shows the task's context itself, as a pill.
        QWidget* editor = openEditor(tree);
        auto* contexts = editor->findChild<QWidget*>(QStringLiteral("contextLineEdit"));
        QVERIFY(contexts);
        const QImage screen = XvfbScreen::grabWindow(&window);
        const qreal ratio = window.devicePixelRatioF();
        const QRect pills = XvfbScreen::inWindow(contexts, contexts->rect(), &window);
        const QImage shownPills = screen.copy(QRect(pills.topLeft() * ratio, pills.size() * ratio));
        XvfbScreen::saveScreenshot(screen.copy(QRect(XvfbScreen::inWindow(editor, editor->rect(), &window).topLeft() * ratio,
                                                     editor->size() * ratio)),
                                   QStringLiteral("row-editor-typed-%1.png").arg(tag));
        QVERIFY2(XvfbScreen::paintedPixels(shownPills, shownPills.rect()) > QFontMetrics(contexts->font()).height(),
                 "the contexts field shows no pill");
        QVERIFY(WindowManager::pressKey(QStringLiteral("Escape")));
        window.close();
    }
};

MERIVON_XVFB_TEST_MAIN(TestRowEditingScreen)
#include "tst_roweditingscreen.moc"
