#ifndef KYSIDECONNECTION_H
#define KYSIDECONNECTION_H

#include <QSqlDatabase>
#include <QString>

// Another connection to the database of a given one, for reading on a thread of its own
// beside it. Settings are copied on the given connection's thread; the connection is
// opened, used and closed on the thread that makes the KySideConnection (a connection
// belongs to the thread that made it). On SQLite it only reads.
class KySideConnection
{
public:
    struct Settings
    {
        QString driver;
        QString database;
        QString host;
        QString user;
        QString password;
        QString options;
        int port = -1;
        QString name;

        static Settings of(const QSqlDatabase& db);
    };

    enum class Pages { Read, Mapped };

    // label names the connection among the process's, after the given one's name.
    KySideConnection(const Settings& settings, const QString& label, Pages pages = Pages::Read);
    ~KySideConnection();
    KySideConnection(const KySideConnection&) = delete;
    KySideConnection& operator=(const KySideConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }

private:
    QString m_name;
    QSqlDatabase m_db;
};

#endif // KYSIDECONNECTION_H
