#ifndef OTHERCONNECTION_H
#define OTHERCONNECTION_H

#include <QSqlDatabase>
#include <QString>

class TestDatabase;

// A second connection to the database of an open TestDatabase, as another
// program on the same file or server has it. Closed and removed with the
// object, which must go before the TestDatabase does.
class OtherConnection
{
public:
    OtherConnection(const TestDatabase& tdb, const QString& connectionName);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    QSqlDatabase db() const;
    bool isOpen() const;
    // Why it could not be opened.
    QString errorText() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

#endif // OTHERCONNECTION_H
