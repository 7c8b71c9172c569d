#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// Gives each test executable its own temporary home, config and data folders
// (made before the application object, so QSettings and QStandardPaths see them).
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    static TestEnvironment* instance();
    QString homePath() const;
    // A new empty folder inside the temporary home.
    QString makeFolder(const QString& name) const;

    // Forget every stored setting (between test functions).
    static void clearSettings();
    // Settings of a user past the first run: no welcome window opens.
    static void skipFirstRunWindows();
    // Both: a clean start without the welcome window.
    static void clearSettingsPastFirstRun();
    // Organisation and application names the program uses.
    static void applyApplicationNames();
    // This test's environment for a started program, less the program's own switches
    // (MERIVON_...): a variable exported by whoever ran the tests changes nothing.
    static QProcessEnvironment programEnvironment();

private:
    QTemporaryDir m_home;
};

// main() of a test: its own home, then the application object of the given class.
#define MERIVON_TEST_MAIN_WITH(Application, TestObject)                 \
    int main(int argc, char** argv)                                     \
    {                                                                   \
        TestEnvironment merivonTestEnv;                                 \
        Application app(argc, argv);                                    \
        TestEnvironment::applyApplicationNames();                      \
        TestObject tc;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                      \
        return QTest::qExec(&tc, argc, argv);                           \
    }

#define MERIVON_TEST_MAIN(TestObject) MERIVON_TEST_MAIN_WITH(QApplication, TestObject)
// The same without a GUI application, for tests of the layers below the widgets.
#define MERIVON_TEST_GUILESS_MAIN(TestObject) MERIVON_TEST_MAIN_WITH(QCoreApplication, TestObject)

#endif // TESTENVIRONMENT_H
