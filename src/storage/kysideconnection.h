#ifndef KYSIDECONNECTION_H
#define KYSIDECONNECTION_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

// A connection beside the model's (the one the lists and writes use), to the same
// database: for a long list read on a thread of its own, the look-ups beside a list's
// rows, the check of a file's pages. Every such connection is opened here, and here is
// the one answer to whether it sees exactly what the model's connection sees.
//
// It only reads. An SQLite file is opened read-only: a reader started after the file
// went creates no empty one at its path, and closing it never folds the write-ahead log
// into the file. It opens the very file the model's connection has open, never another
// renamed over it since, nor one cut short under it. A server connection's transactions
// are read-only.
//
// The settings are taken on the model's connection's thread; the connection is opened,
// used and closed on the thread that makes the KySideConnection (a connection belongs
// to the thread that made it):
//     const auto settings = KySideConnection::Settings::of(db);   // db's thread
//     KySideConnection side(settings, "counts");                    // any thread
//     if (side.isOpen()) ... KySqlRunner(side.db()) ...
class KySideConnection
{
    Q_DECLARE_TR_FUNCTIONS(KySideConnection)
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
        QString name;   // the model's connection
        // SQLite: the model's file as it was when the settings were taken; unknown when
        // the connection was closed or its file had moved by then (then nothing opens).
        bool fileKnown = false;
        quint64 device = 0;
        quint64 inode = 0;

        static Settings of(const QSqlDatabase& db);
    };

    // Whether a connection opened beside db now sees exactly what db sees, asked on
    // db's thread: db is open with no transaction (whoever began it), on a server or on
    // an SQLite file still at its path in the write-ahead log (there a reader beside
    // the writer sees every commit and holds up no write). False on any other thread.
    static bool seesSameAs(const QSqlDatabase& db);

    // Empty while db's SQLite file is still the one at its path; otherwise what
    // happened, fit to show the user with a change refused for it. On db's thread.
    static QString movedText(const QSqlDatabase& db);

    // Where db's file has moved: writes what its write-ahead log holds into that file and
    // empties the log. The log stays at the old path, beside whatever file is there now,
    // which would read it as its own; a file moved away would lack what the log holds.
    // Not waited for: a reader beside holds it up until the next call. On db's thread.
    static void emptyLogOfMovedFile(const QSqlDatabase& db);

    // Empty unless db's SQLite file was cut short under the program (emptied by a copy
    // over it, shortened); then what happened, fit to show the user. A file a checkpoint
    // is lengthening (it writes the page that counts the new pages first) is not cut
    // short (KyFileLength). On db's thread.
    static QString cutShortText(const QSqlDatabase& db);
    // Empty while db may read: it has opened its file's write-ahead log, or the file was
    // not cut short. Until then SQLite would take an emptied file for a new database at
    // the first read, and remove the log. On db's thread.
    static QString firstReadText(const QSqlDatabase& db);

    // The connection db was opened beside, or db's own name when it was not.
    static QString modelName(const QSqlDatabase& db);

    // label names the connection among the process's, after the model's name.
    KySideConnection(const Settings& settings, const QString& label);
    ~KySideConnection();
    KySideConnection(const KySideConnection&) = delete;
    KySideConnection& operator=(const KySideConnection&) = delete;

    QSqlDatabase& db() { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }

    // Lets the connection's name go in a later pass of the event loop instead of with
    // this object: for one that goes inside Qt's removal of another connection, which
    // holds the list of connections meanwhile. False lets it go with the object again.
    void removeNameLater(bool later = true) { m_removeLater = later; }

    // Lets an SQLite connection keep up to kibibytes of the file's pages in its cache
    // (2 MB unless set), for one kept open whose reads come back to the same pages.
    // Nothing on a server.
    void keepPages(int kibibytes);

private:
    bool open(const Settings& settings);

    QString m_name;
    QSqlDatabase m_db;
    bool m_removeLater = false;
};

#endif // KYSIDECONNECTION_H
