#ifndef KYCALLERTELLSFAILURES_H
#define KYCALLERTELLSFAILURES_H

#include <QSqlDatabase>
#include <QString>

// While one lives, what fails on its connection (in this thread) is not
// announced through KyDBErrorNotifier: the caller tells the user itself, as a
// sync says that its exchange failed, so that one failure makes one message.
// The runner's lastErrorText() still says why.
class KyCallerTellsFailures
{
public:
    explicit KyCallerTellsFailures(const QSqlDatabase& db);
    ~KyCallerTellsFailures();
    KyCallerTellsFailures(const KyCallerTellsFailures&) = delete;
    KyCallerTellsFailures& operator=(const KyCallerTellsFailures&) = delete;

    static bool isActive(const QString& connectionName);

private:
    QString m_connection;
};

#endif // KYCALLERTELLSFAILURES_H
