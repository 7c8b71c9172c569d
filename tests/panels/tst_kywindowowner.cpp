// The one rule for the window a message belongs to: the window the user works
// in (the active one), else the window that asked, else the one last worked in
// that is still shown, else a main window; windows that come and go by
// themselves (pickers) never own one.
#include "testenvironment.h"

#include "panels/kywindowowner.h"

#include <QMainWindow>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>

namespace {

// The windows a message can meet: the main window, a panel (Tool, as the
// preview), a dialog (as the inspector or the print window) and a picker.
struct Windows
{
    Windows()
    {
        byName["main"] = &main;
        tool = std::make_unique<QWidget>(nullptr, Qt::Tool);
        dialog = std::make_unique<QWidget>(nullptr, Qt::Dialog);
        picker = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        byName["panel"] = tool.get();
        byName["dialog"] = dialog.get();
        byName["picker"] = picker.get();
        int x = 20;
        for (auto& [name, window] : byName) {
            window->setGeometry(x, 40, 200, 150);
            x += 220;
        }
    }
    QWidget* operator[](const QString& name) const
    {
        const auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second;
    }

    QMainWindow main;
    std::unique_ptr<QWidget> tool;
    std::unique_ptr<QWidget> dialog;
    std::unique_ptr<QWidget> picker;
    std::map<QString, QWidget*> byName;
};

} // namespace

class TestKyWindowOwner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KyWindowOwner::watch(); }

    void ownerOfAMessage_data()
    {
        QTest::addColumn<QStringList>("activated");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("asker");
        QTest::addColumn<QString>("owner");
        QTest::newRow("the active window, asked from there") << QStringList{ "main", "panel" } << QStringList{}
                                                             << "panel" << "panel";
        QTest::newRow("the active window, asked from elsewhere") << QStringList{ "panel", "dialog" } << QStringList{}
                                                                 << "main" << "dialog";
        QTest::newRow("a picker in front: the window that asked") << QStringList{ "main", "dialog", "picker" }
                                                                  << QStringList{} << "panel" << "panel";
        QTest::newRow("a picker in front, no asker: the window last worked in")
            << QStringList{ "main", "dialog", "picker" } << QStringList{} << "" << "dialog";
        QTest::newRow("the window last worked in is gone: the one before")
            << QStringList{ "main", "dialog", "picker" } << QStringList{ "dialog" } << "" << "main";
        QTest::newRow("the asker's window is gone: the window last worked in")
            << QStringList{ "main", "picker" } << QStringList{ "panel" } << "panel" << "main";
        QTest::newRow("the windows worked in are gone: the main window")
            << QStringList{ "panel", "dialog", "picker" } << QStringList{ "panel", "dialog" } << "" << "main";
        QTest::newRow("nothing shown: none") << QStringList{ "picker" } << QStringList{ "main", "panel", "dialog" }
                                             << "" << "";
    }
    void ownerOfAMessage()
    {
        QFETCH(QStringList, activated);
        QFETCH(QStringList, hidden);
        QFETCH(QString, asker);
        QFETCH(QString, owner);
        Windows windows;
        for (auto& [name, window] : windows.byName) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        for (const QString& name : activated) {
            QApplication::setActiveWindow(windows[name]);
            QTRY_COMPARE(QApplication::activeWindow(), windows[name]);
        }
        for (const QString& name : hidden)
            windows[name]->hide();
        QWidget* askedFrom = asker.isEmpty() ? nullptr : windows[asker];
        QCOMPARE(KyWindowOwner::forMessage(askedFrom), windows[owner]);

        // The message belongs to it: transient for it, not its child.
        QWidget message(nullptr, Qt::Dialog);
        QCOMPARE(KyWindowOwner::adopt(&message, askedFrom), windows[owner]);
        QVERIFY(!message.parentWidget());
        QWindow* transientParent = message.windowHandle() ? message.windowHandle()->transientParent() : nullptr;
        QCOMPARE(transientParent, windows[owner] ? windows[owner]->windowHandle() : nullptr);
    }

    // A message shown is never its own owner, and a message in front may own the next one.
    void aMessageDoesNotOwnItself()
    {
        Windows windows;
        windows.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.main));
        QApplication::setActiveWindow(&windows.main);
        QWidget first(nullptr, Qt::Dialog);
        KyWindowOwner::adopt(&first, &windows.main);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QApplication::setActiveWindow(&first);
        QTRY_COMPARE(QApplication::activeWindow(), &first);
        QCOMPARE(KyWindowOwner::forMessage(&windows.main, &first), &windows.main);
        QWidget second(nullptr, Qt::Dialog);
        QCOMPARE(KyWindowOwner::adopt(&second, &windows.main), &first);
    }
};

MERIVON_TEST_MAIN(TestKyWindowOwner)
#include "tst_kywindowowner.moc"
