#ifndef FAKECLOUDSERVICE_H
#define FAKECLOUDSERVICE_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small cloud service on 127.0.0.1 for tests: accounts with tokens, a copy of
// each account's rows, what each device has received, attachment contents and
// the latest release. It answers GET queries and form POSTs alike, and can be
// told to fail: stop listening, answer late, answer garbage or an HTTP error.
class FakeCloudService : public QObject
{
    Q_OBJECT
public:
    enum Mode { Normal, Garbage, HttpError, Silent };

    struct Request
    {
        QString method;
        QString path;
        QByteArray target;   // path and query as sent
        QByteArray body;
        QMap<QString, QString> fields;   // query and form, decoded
    };

    explicit FakeCloudService(QObject* parent = nullptr);
    ~FakeCloudService() override;

    bool start();            // listens on a free port of 127.0.0.1
    void stop();             // closes the port: requests are refused
    QUrl address() const;    // http://127.0.0.1:<port>
    // Writes the address into the program's settings.
    void useInSettings() const;

    void setMode(Mode mode) { m_mode = mode; }
    // Fails only requests to this path ("" for all).
    void setFailingPath(const QString& path) { m_failingPath = path; }
    void setDelayMs(int msecs) { m_delayMs = msecs; }
    void setReleaseReply(const QString& text) { m_releaseReply = text; }

    void addAccount(const QString& email, const QString& password);
    QString tokenFor(const QString& email) const;
    bool hasAccount(const QString& email) const { return m_passwords.contains(email); }

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // What the service holds for an account: table -> uid -> decoded column values.
    QStringList uids(const QString& email, const QString& table) const;
    QString value(const QString& email, const QString& table, const QString& uid, const QString& column) const;
    bool holdsAttachmentContent(const QString& email, const QString& uid) const;

private:
    struct Record
    {
        QList<QPair<QString, QString>> attributes;   // as received (Base64 values)
    };
    struct Change
    {
        QString table;
        QString uid;
        QString device;
    };
    struct Store
    {
        QMap<QString, QMap<QString, Record>> tables;
        QList<Change> log;
        QHash<QString, QHash<QString, int>> delivered;   // device -> table -> log position
        QSet<QString> attachmentContent;
    };

    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    QByteArray serve(const Request& request, int* status);
    QString emailForToken(const QString& token) const;
    void storeDocument(Store& store, const QString& device, const QString& xml, const QString& content);
    QString updateList(Store& store, const QString& table, const QString& device);
    QString attachmentDocument(const Store& store, const QString& uid) const;

    QTcpServer m_server;
    quint16 m_port = 0;
    Mode m_mode = Normal;
    QString m_failingPath;
    int m_delayMs = 0;
    QString m_releaseReply = QStringLiteral("<release=1.0.0>");
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_tokens;   // token -> e-mail
    QHash<QString, Store> m_stores;     // e-mail -> data
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

#endif // FAKECLOUDSERVICE_H
