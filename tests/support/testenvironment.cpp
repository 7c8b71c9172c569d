/*
 * Points the process at a temporary home by setting HOME and the XDG variables, and offers helpers
 * for settings, folders and the environment of started programs. The constructor does this work,
 * so it has to run before anything reads those variables. The object also registers itself as the
 * instance while it lives, and TestDatabase::open() refuses to work without one.
 */
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
TestEnvironment* s_instance = nullptr;
}

TestEnvironment::TestEnvironment()
    : m_home(QDir::tempPath() + QStringLiteral("/merivon-test-XXXXXX"))
{
    if (!m_home.isValid())
        qFatal("cannot create a temporary home folder");
    const QString home = m_home.path();
    QDir(home).mkpath(QStringLiteral(".config"));
    QDir(home).mkpath(QStringLiteral(".local/share"));
    QDir(home).mkpath(QStringLiteral(".cache"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    // This and the next two settings are only defaults: a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Started by hand rather than by CTest: the first font set all the same, never the machine's fonts.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) {
        qputenv("FONTCONFIG_FILE", MERIVON_TEST_FONTCONFIG);
        qputenv("MERIVON_TEST_FONTS", "first");
    }
    s_instance = this;
}

TestEnvironment::~TestEnvironment()
{
    s_instance = nullptr;
}

TestEnvironment* TestEnvironment::instance()
{
    return s_instance;
}

QString TestEnvironment::homePath() const
{
    return m_home.path();
}

// Deletes whatever an earlier call left under the same name, so a test must not call it again for
// a folder still in use.
QString TestEnvironment::makeFolder(const QString& name) const
{
    const QString path = m_home.path() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void TestEnvironment::clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestEnvironment::skipFirstRunWindows()
{
    QSettings settings;
    settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    settings.sync();
}

void TestEnvironment::clearSettingsPastFirstRun()
{
    clearSettings();
    skipFirstRunWindows();
}

// A QSettings built without arguments derives its file from these names, so they must be set
// before the first one is made.
void TestEnvironment::applyApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

// Starts from the current environment, so the temporary home set by the constructor carries over
// to the program. The prefix also covers MERIVON_TEST_FONTS, which the constructor may have set.
QProcessEnvironment TestEnvironment::programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList names = env.keys();
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("MERIVON_")))
            env.remove(name);
    }
    return env;
}
