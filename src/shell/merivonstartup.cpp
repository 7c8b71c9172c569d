#include "merivonstartup.h"

#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "storage/kyglobal.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>

int MerivonStartup::run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    setApplicationDirPath(QCoreApplication::applicationDirPath());

    {
        QSettings settings;
        if (!settings.contains(QStringLiteral("UUID")))
            settings.setValue(QStringLiteral("UUID"), createUUID());
        settings.sync();
    }

    DBHandler handler;
    if (!handler.createAndOpenMasterDBConnection()) {
        kyDebug() << "db connection failed.";
        QTextStream(stderr) << "Merivon: the database could not be opened: " << handler.lastErrorText()
                            << Qt::endl;
        return 1;
    }
    kyDebug() << "DB connection created.";
    QTextStream(stdout) << "Merivon " << QCoreApplication::applicationVersion() << Qt::endl
                        << "Database: " << handler.masterLocationText() << Qt::endl;
    return 0;
}
