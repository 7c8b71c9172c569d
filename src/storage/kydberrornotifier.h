#ifndef KYDBERRORNOTIFIER_H
#define KYDBERRORNOTIFIER_H

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

// Every write the database refuses, and every read that fails on a connection
// in use, is announced here, so the window can show it instead of the failure
// vanishing into a log (a failed read would otherwise look like an empty list).
class KyDBErrorNotifier : public QObject
{
    Q_OBJECT
public:
    static KyDBErrorNotifier* instance();

    void reportWriteFailure(const QString& message);
    // A change whose end the database could not tell (its commit's answer was lost): it
    // may have been saved. Not a failure, and not told as one.
    void reportUncertainWrite(const QString& message);
    // The message of the last refused write, empty when none was refused yet.
    QString lastMessage() const { return m_lastMessage; }

    // Reads are announced only on a connection that opened and passed its
    // checks: the checks' own failures are the open's failure, told with it.
    void setReportsReadsOn(const QString& connectionName, bool report);
    bool reportsReadsOn(const QString& connectionName) const;
    void reportReadFailure(const QString& message);

signals:
    void writeFailed(const QString& message);
    void writeMayHaveSucceeded(const QString& message);
    void readFailed(const QString& message);

private:
    explicit KyDBErrorNotifier(QObject* parent = nullptr);
    QString m_lastMessage;
    // Asked from the threads that read lists on connections of their own.
    mutable QMutex m_readConnectionsMutex;
    QSet<QString> m_readConnections;
};

#endif // KYDBERRORNOTIFIER_H
