#ifndef PREFERENCESDBHANDLERLOCAL_H
#define PREFERENCESDBHANDLERLOCAL_H

#include <QObject>
#include <QString>

// Creates a new database file for the storage preferences.
class PreferencesDBHandlerLocal : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesDBHandlerLocal(QObject* parent = nullptr);

    // Opens (creating it when missing) the SQLite file at path on the SETUP
    // connection and gives it the schema and fixed rows when it has none.
    // False with lastErrorText() when the file cannot be used; an existing
    // file that is not a database is never changed.
    bool createDatabaseWithPath(const QString& path);
    QString lastErrorText() const;

private:
    QString m_lastErrorText;
};

#endif // PREFERENCESDBHANDLERLOCAL_H
