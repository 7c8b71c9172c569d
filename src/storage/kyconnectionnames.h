#ifndef KYCONNECTIONNAMES_H
#define KYCONNECTIONNAMES_H

#include <QString>

// Names under which QSqlDatabase knows the program's connections, for the
// classes below DBHandler that open none of them.
namespace KyConnectionNames {

// The model's connection: the lists and every write use it.
inline QString master()
{
    return QStringLiteral("MASTER");
}

} // namespace KyConnectionNames

#endif // KYCONNECTIONNAMES_H
