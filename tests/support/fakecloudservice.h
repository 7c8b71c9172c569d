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
// the latest release. Like a service built to the request table, it reads each
// request only with the table's method and in the table's places (query or
// form body, keys in the table's order), every value percent-encoded and read
// the way form readers do ("+" is a blank); any other request is answered
// with HTTP 400 and noted as a violation. It can be told to fail: stop
// listening, answer late, answer garbage or an HTTP error, close without an
// answer, refuse a large upload with 413 or close on it unread. It also serves as an HTTP proxy, so a
// test can see whether anything was sent to another host.
class FakeCloudService : public QObject
{
    Q_OBJECT
public:
    // CloseAfterReading reads the whole request, then closes the connection unanswered.
    // CutShort and ZeroByte serve the request as usual (an update list counts as
    // delivered), then send half of the answer before closing, or the answer with
    // a zero byte in its middle. Silent never answers and does nothing; Unanswered
    // does what was asked (a reset, a wipe) and then never answers.
    enum Mode { Normal, Garbage, HttpError, Silent, CloseAfterReading, CutShort, ZeroByte, Unanswered };
    // What it does with a body above the upload limit, seen in the headers.
    enum UploadRefusal { TooLarge413, CloseUnread };

    struct Request
    {
        QString method;
        QString host;        // of an absolute target (a request through the proxy), else empty
        QString path;
        QByteArray target;   // path and query as sent
        QByteArray query;    // as sent
        QByteArray body;
        qint64 bodySize = 0; // announced in the headers
        QByteArray contentType;
        QStringList queryKeys;           // in order
        QStringList formKeys;            // in order
        QMap<QString, QString> fields;   // query and form, decoded
    };

    // One row of a table as a device sends it: column and value, in order.
    struct Row
    {
        QString table;
        QList<QPair<QString, QString>> values;
    };
    // A change document of version 1.1 holding the rows in order, as a device
    // posts it; an "attachment" value goes as the placeholder of an attachment upload.
    static QString changeDocument(const QList<Row>& rows);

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
    // Fails only the update lists of this table ("" for all).
    void setFailingTable(const QString& table) { m_failingTable = table; }
    void setDelayMs(int msecs) { m_delayMs = msecs; }
    void setReleaseReply(const QString& text) { m_releaseReply = text; }
    // Bodies larger than bytes are refused as soon as their headers are read (0: none).
    void setUploadLimit(qint64 bytes, UploadRefusal how)
    {
        m_uploadLimit = bytes;
        m_uploadRefusal = how;
    }

    void addAccount(const QString& email, const QString& password);
    QString tokenFor(const QString& email) const;
    bool hasAccount(const QString& email) const { return m_passwords.contains(email); }
    // Removes the account's data, as a wipe from another device would.
    void wipe(const QString& email) { m_stores.remove(email); }
    // Takes a change document (version 1.1) as if another device had posted it.
    // content: the attachment's content as an attachment upload carries it.
    void storeFromDevice(const QString& email, const QString& device, const QString& xml,
                         const QString& content = QString())
    {
        storeDocument(m_stores[email], device, xml, content);
    }

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }
    // Requests that were not in a form of the table, each with what was wrong.
    const QStringList& violations() const { return m_violations; }
    // Why a request is not in a form of the table; empty when it is.
    static QString formFault(const Request& request);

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

    struct Incoming
    {
        QByteArray data;
        Request request;       // its head once read
        int headerEnd = -1;    // where the body starts, once the head is read
        qint64 drained = 0;    // bytes of a refused body read and dropped
    };

    void readRequest(QTcpSocket* socket);
    // Reads the head of a request; false while it has not all arrived.
    bool readHead(Incoming& incoming);
    void answer(QTcpSocket* socket, const Request& request);
    bool fails(const Request& request) const;
    QByteArray serve(const Request& request, int* status);
    QString emailForToken(const QString& token) const;
    void storeDocument(Store& store, const QString& device, const QString& xml, const QString& content);
    QString updateList(Store& store, const QString& table, const QString& device);
    QString attachmentDocument(const Store& store, const QString& uid) const;

    QTcpServer m_server;
    quint16 m_port = 0;
    Mode m_mode = Normal;
    QString m_failingPath;
    QString m_failingTable;
    int m_delayMs = 0;
    QString m_releaseReply = QStringLiteral("<release=1.0.0>");
    qint64 m_uploadLimit = 0;
    UploadRefusal m_uploadRefusal = TooLarge413;
    QStringList m_violations;
    QSet<QTcpSocket*> m_refused;   // closed on: whatever else comes is dropped
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_tokens;   // token -> e-mail
    QHash<QString, Store> m_stores;     // e-mail -> data
    QList<Request> m_requests;
    QHash<QTcpSocket*, Incoming> m_incoming;
};

#endif // FAKECLOUDSERVICE_H
