// The keyboard-shortcut help page against the menus of a real main window on
// the test display: the page must write every key as the menus show it there,
// so it runs on the platform the program runs on (standard keys differ).
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "panels/nupanelhost.h"
#include "shell/mainwindow.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>

class TestShortcutPage : public QObject
{
    Q_OBJECT

private:
    // The key column of the page, split into single keys ("Ctrl+Z / Ctrl+Shift+Z",
    // "Ctrl+X, Ctrl+C, Ctrl+V").
    static QStringList pageKeys()
    {
        QFile page(NuPanelHost::helpFolder() + QStringLiteral("shortcutsmac.html"));
        if (!page.open(QIODevice::ReadOnly))
            return {};
        const QString html = QString::fromUtf8(page.readAll());
        QStringList keys;
        static const QRegularExpression cell(QStringLiteral("<td class=\"key\">([^<]*)</td>"));
        static const QRegularExpression separator(QStringLiteral("\\s+/\\s+|,\\s+"));
        for (const QRegularExpressionMatch& match : cell.globalMatch(html))
            keys += match.captured(1).trimmed().split(separator, Qt::SkipEmptyParts);
        return keys;
    }

    static void collectShortcuts(const QList<QAction*>& actions, QStringList& into)
    {
        for (QAction* action : actions) {
            if (action->menu())
                collectShortcuts(action->menu()->actions(), into);
            else if (!action->shortcut().isEmpty())
                into << action->shortcut().toString(QKeySequence::NativeText);
        }
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void pageWritesEveryKeyAsTheMenusDo()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;

        const QStringList keys = pageKeys();
        QVERIFY2(keys.size() > 20, qPrintable(NuPanelHost::helpFolder()));
        // Written the way the toolkit writes it for the user: the modifier
        // order and key names of the menus ("Ctrl+Alt+Shift+N", "Del").
        for (const QString& key : keys) {
            const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::NativeText);
            QCOMPARE(sequence.count(), 1);
            QCOMPARE(sequence.toString(QKeySequence::NativeText), key);
        }

        QStringList menuKeys;
        collectShortcuts(window.menuBar()->actions(), menuKeys);
        QVERIFY(menuKeys.contains(QStringLiteral("Ctrl+Alt+Shift+N")));
        for (const QString& key : std::as_const(menuKeys))
            QVERIFY2(keys.contains(key), qPrintable(key + QStringLiteral(" is in a menu but not on the page")));
    }
};

MERIVON_XVFB_TEST_MAIN(TestShortcutPage)
#include "tst_shortcutpage.moc"
