#include "merivonstartup.h"

#include <QApplication>
#include <QTextStream>

int MerivonStartup::run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QTextStream(stdout) << "Merivon " << QCoreApplication::applicationVersion() << Qt::endl;
    return 0;
}
