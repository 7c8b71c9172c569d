#ifndef KYDRIVERHANDLE_H
#define KYDRIVERHANDLE_H

#include <QSqlDatabase>
#include <QSqlDriver>

struct pg_conn;
struct sqlite3;
struct sqlite3_stmt;
class QSqlResult;

// What lies behind Qt's SQL drivers: the database libraries' own handles, and the
// objects the program keeps with a connection as children of its driver (they go
// when the connection does, and a connection opened anew has a new driver handle).
class KyDriverHandle
{
public:
    // The SQLite connection of driver; null for another driver or a closed connection.
    static sqlite3* sqlite(const QSqlDriver* driver);
    static sqlite3* sqlite(const QSqlDatabase& db) { return sqlite(db.driver()); }
    // The PostgreSQL connection of driver; null for another driver or a closed connection.
    static pg_conn* postgres(const QSqlDriver* driver);
    // The SQLite statement of a query's result; null for another driver.
    static sqlite3_stmt* statement(const QSqlResult* result);

    // db's driver where db is an open SQLite connection used on its own thread; null
    // otherwise (a connection belongs to the thread that made it).
    static QSqlDriver* ownSQLiteDriver(const QSqlDatabase& db);

    // The object of type T among driver's children, or null. The program's objects there
    // have no meta-object of their own: they are told apart by their type.
    template<class T>
    static T* child(const QSqlDriver* driver)
    {
        for (QObject* object : driver->children()) {
            if (auto* found = dynamic_cast<T*>(object))
                return found;
        }
        return nullptr;
    }
};

#endif // KYDRIVERHANDLE_H
