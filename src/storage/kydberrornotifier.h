#ifndef KYDBERRORNOTIFIER_H
#define KYDBERRORNOTIFIER_H

#include <QObject>
#include <QString>

// Every write the database refuses is announced here, so the window can show
// it instead of the failure vanishing into a log.
class KyDBErrorNotifier : public QObject
{
    Q_OBJECT
public:
    static KyDBErrorNotifier* instance();

    void reportWriteFailure(const QString& message);
    // The message of the last refused write, empty when none was refused yet.
    QString lastMessage() const { return m_lastMessage; }

signals:
    void writeFailed(const QString& message);

private:
    explicit KyDBErrorNotifier(QObject* parent = nullptr);
    QString m_lastMessage;
};

#endif // KYDBERRORNOTIFIER_H
