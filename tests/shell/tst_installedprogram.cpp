// TEST_TIMEOUT: 300
// The build installed as a user installs it (cmake --install into an empty folder)
// and started from there as a new user starts it: nothing but the installed tree,
// no LD_LIBRARY_PATH, no build folder to fall back on.
#include "testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QStringList kLayers{ "storage", "models", "panels", "widgets", "tasklist", "library",
                           "preferences", "sync", "output", "platform", "shell" };

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs a program to its end with the environment given (the test's own, less what
// is removed), standard output and error in one text.
Run run(const QString& program, const QStringList& arguments, const QStringList& removed = {},
        const QList<QPair<QString, QString>>& added = {}, int timeoutMs = 120000)
{
    QProcessEnvironment env = TestEnvironment::programEnvironment();
    for (const QString& name : removed)
        env.remove(name);
    for (const auto& pair : added)
        env.insert(pair.first, pair.second);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    if (process.error() != QProcess::UnknownError)
        result.output += process.errorString();
    return result;
}

} // namespace

class TestInstalledProgram : public QObject
{
    Q_OBJECT

private:
    QString m_prefix;

    static QString buildFolder() { return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/.."); }

private slots:
    // One installation for every check below, into a folder that is then moved:
    // the tree must work wherever it ends up.
    void initTestCase()
    {
        const QString root = TestEnvironment::instance()->makeFolder(QStringLiteral("install"));
        const QString first = root + QStringLiteral("/first");
        const Run install = run(QStringLiteral(MERIVON_CMAKE_COMMAND),
                                { QStringLiteral("--install"), buildFolder(), QStringLiteral("--prefix"), first });
        QVERIFY2(install.finished && install.exitCode == 0, qPrintable(install.output));
        m_prefix = root + QStringLiteral("/moved");
        QVERIFY(QDir().rename(first, m_prefix));
    }

    void installsLikeALinuxProgram()
    {
        const QDir prefix(m_prefix);
        QVERIFY(QFileInfo(prefix.filePath("bin/merivon")).isExecutable());
        for (const QString& layer : kLayers)
            QVERIFY2(prefix.exists(QStringLiteral("lib/merivon/libmerivon_%1.so").arg(layer)), qPrintable(layer));
        // Panels and help pages with the other shared files, not in a Mac bundle's folder.
        for (const char* file : { "NuCollectionDetailsInspector.qml", "NuAttachmentsPreview.qml",
                                  "NuContextPicker.qml", "Help/shortcutsmac.html", "Help/help.css" })
            QVERIFY2(prefix.exists(QStringLiteral("share/merivon/qml/") + QLatin1String(file)), file);
        QDirIterator everything(m_prefix, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (everything.hasNext()) {
            const QString path = everything.next();
            QVERIFY2(!path.contains(QLatin1String("Resources")) && !path.endsWith(QLatin1String(".keep")),
                     qPrintable(path));
        }
    }

    void everyLibraryFindsTheOthers()
    {
        for (const QString& layer : kLayers) {
            const QString library = m_prefix + QStringLiteral("/lib/merivon/libmerivon_%1.so").arg(layer);
            const Run ldd = run(QStringLiteral("ldd"), { library }, { QStringLiteral("LD_LIBRARY_PATH") });
            QVERIFY2(ldd.finished && ldd.exitCode == 0, qPrintable(ldd.output));
            QVERIFY2(!ldd.output.contains(QLatin1String("not found")), qPrintable(layer + QLatin1Char('\n') + ldd.output));
            // The layers it links come from the installed tree, not from the build.
            QVERIFY2(!ldd.output.contains(buildFolder()), qPrintable(ldd.output));
        }
    }

    void iconsInTheSizesLaunchersAskFor_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
    }
    void iconsInTheSizesLaunchersAskFor()
    {
        QFETCH(int, size);
        const QString path = m_prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/merivon.png").arg(size);
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not an empty square: the corners are clear and the middle is not.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    void desktopEntryIsValid()
    {
        const QString entry = m_prefix + QStringLiteral("/share/applications/merivon.desktop");
        QVERIFY(QFileInfo::exists(entry));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (package desktop-file-utils)");
        const Run check = run(validator, { entry });
        QVERIFY2(check.finished && check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));
    }

    // Started from the moved tree, offscreen and without LD_LIBRARY_PATH, the program
    // paints its window, loads two panels and a help page from the tree, and ends.
    void installedProgramStartsAndFindsItsFiles()
    {
        const Run program = run(m_prefix + QStringLiteral("/bin/merivon"), {}, { QStringLiteral("LD_LIBRARY_PATH") },
                                { { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen") },
                                  { QStringLiteral("MERIVON_CHECK_INSTALL"), QStringLiteral("1") } });
        QVERIFY2(program.finished, qPrintable(program.output));
        const QString shared = m_prefix + QStringLiteral("/share/merivon/qml/");
        const QStringList lines = program.output.split(QLatin1Char('\n'));
        for (const QString& expected :
             { QStringLiteral("window painted"),
               QStringLiteral("panel inspector: loaded ") + shared + QStringLiteral("NuCollectionDetailsInspector.qml"),
               QStringLiteral("panel attachments preview: loaded ") + shared + QStringLiteral("NuAttachmentsPreview.qml"),
               QStringLiteral("help page: loaded ") + shared + QStringLiteral("Help/shortcutsmac.html") })
            QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral("\nnot in:\n") + program.output));
        QVERIFY2(program.exitCode == 0, qPrintable(program.output));
    }
};

MERIVON_TEST_MAIN(TestInstalledProgram)

#include "tst_installedprogram.moc"
