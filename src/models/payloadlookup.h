#ifndef PAYLOADLOOKUP_H
#define PAYLOADLOOKUP_H

#include <QSqlDatabase>
#include <QString>

class KySqlRunner;

// A uid that arrives on a drag may come from any program, or from a window
// whose list is out of date: before a drop writes with it, it is looked up here.
class PayloadLookup
{
public:
    // On the MASTER connection.
    PayloadLookup();
    explicit PayloadLookup(const QSqlDatabase& db);

    // A stored task, whatever its state (a task dragged out of the Trash is one).
    bool isTask(const QString& uid) const;
    // A stored context that is not deleted.
    bool isLiveContext(const QString& uid) const;

private:
    KySqlRunner runner() const;

    QSqlDatabase m_db;
    bool m_master = false;
};

#endif // PAYLOADLOOKUP_H
