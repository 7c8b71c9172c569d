/*
 * Answers cloud requests over plain HTTP from data held in memory. Bytes gather per socket in
 * readRequest() until head and body are complete; the request is then recorded and goes to
 * answer(), which checks its form, gets a body from serve(), spoils it as the mode asks and closes
 * the connection. An upload above the limit leaves this path early and is not served. serve()
 * works on one Store per e-mail, whose change log and per-device log positions let updateList()
 * send a device just what others changed since its last list.
 */
#include "fakecloudservice.h"

#include <cctype>

#include <QHostAddress>
#include <QSet>
#include <QSettings>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString decoded(const QString& base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

// The element for one table is singular while the table name is plural; elementOfTable() is the
// inverse. Other names pass through unchanged, so the two must be kept in step.
QString tableOfElement(const QString& element)
{
    return element == QLatin1String("nuitempredecessor") ? QStringLiteral("nuitempredecessors") : element;
}

QString elementOfTable(const QString& table)
{
    return table == QLatin1String("nuitempredecessors") ? QStringLiteral("nuitempredecessor") : table;
}

// Reads pairs as form readers do: "+" is a blank, then percent-decoding.
QMap<QString, QString> decodeForm(const QByteArray& text, QStringList* keys)
{
    // A repeated key keeps its last value in the map but is appended to keys each time, so
    // formFault() still sees the repetition when it compares key lists.
    QMap<QString, QString> fields;
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        // A pair without "=" counts as a key with an empty value.
        const int eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Blanks must be restored before percent-decoding, or an encoded plus would be lost:
        // "a%2Bb+c" becomes "a%2Bb c" here and then "a+b c".
        key.replace('+', ' ');
        value.replace('+', ' ');
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(key));
        fields.insert(name, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
        keys->append(name);
    }
    return fields;
}

// The requests a service built to the table reads: method, path, query keys
// and form keys, each in order.
struct Form
{
    const char* method;
    const char* path;
    QStringList query;
    QStringList form;
};

const QList<Form>& requestTable()
{
    // The path resetsync.php has two rows because WIPE is optional: the key lists are compared
    // whole, so each permitted set of keys needs its own row.
    static const QList<Form> table {
        { "GET", "/cloud/loginuser.php", { "EMAIL", "PASSWORD" }, {} },
        { "GET", "/cloud/createuser.php", { "EMAIL", "PASSWORD" }, {} },
        { "GET", "/cloud/deleteuserconfirm.php", { "TOKEN" }, {} },
        { "GET", "/cloud/resetsync.php", { "TOKEN", "DEVICE" }, {} },
        { "GET", "/cloud/resetsync.php", { "TOKEN", "DEVICE", "WIPE" }, {} },
        { "GET", "/cloud/gettokenconfirmation.php", { "TOKEN" }, {} },
        { "GET", "/cloud/getupdatelist.php", { "TOKEN", "TABLE", "DEVICE" }, {} },
        { "POST", "/cloud/postupdatelist.php", { "TOKEN" }, { "xml", "device" } },
        { "POST", "/cloud/postlargeupdatelist.php", { "TOKEN" }, { "device", "xml", "attachment" } },
        { "POST", "/cloud/getattachment.php", { "TOKEN" }, { "uid", "device" } },
        { "GET", "/cloud/check/latestversion.php", { "PLATFORM" }, {} },
    };
    return table;
}

// What in text is not percent-encoded: a byte that may not stand raw in a
// query or form, or a "%" without two hex digits.
QString encodingFault(const QByteArray& text)
{
    static const QByteArray notRaw("#\"<>\\^`{|}");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text.at(i));
        if (c == '%') {
            // The bounds test comes first so that the digits are read only when they exist: "%4"
            // has size 2, and 0 + 2 >= 2 reports it, while "%41" passes on to the digit tests.
            if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text.at(i + 1)))
                || !isxdigit(static_cast<unsigned char>(text.at(i + 2))))
                return QStringLiteral("a \"%\" without two hex digits at %1").arg(i);
            // Steps over the two digits; the loop's own increment then moves past the last of
            // them.
            i += 2;
        } else if (c <= 0x20 || c >= 0x7f || notRaw.contains(char(c))) {
            return QStringLiteral("the raw byte 0x%1 at %2").arg(c, 2, 16, QLatin1Char('0')).arg(i);
        }
    }
    return QString();
}

} // namespace

FakeCloudService::FakeCloudService(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Both containers are keyed by the socket's address, which a later socket may get
                // again, so the entries must go before the socket is deleted.
                m_incoming.remove(socket);
                m_refused.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeCloudService::~FakeCloudService()
{
    // The sockets must not call back into members that are already gone.
    m_server.close();
    // QTcpServer is the parent of the sockets it hands out, so its children are the connections
    // still open.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
}

QString FakeCloudService::formFault(const Request& request)
{
    // The raw text is checked before the keys are compared, because decodeForm() accepts badly
    // encoded input without complaint and the decoded keys would not show it.
    if (const QString fault = encodingFault(request.query); !fault.isEmpty())
        return QStringLiteral("query not percent-encoded: ") + fault;
    if (const QString fault = encodingFault(request.body); !fault.isEmpty())
        return QStringLiteral("form body not percent-encoded: ") + fault;
    for (const Form& form : requestTable()) {
        // The lists must be equal as a whole, so a missing, extra, repeated or reordered key makes
        // a request miss its row. A miss goes on to the next row, since a path can have more than
        // one.
        if (request.path != QLatin1String(form.path) || request.method != QLatin1String(form.method)
            || request.queryKeys != form.query || request.formKeys != form.form)
            continue;
        // Body keys have already failed the comparison with a GET row's empty form list; this
        // catches a body that yields no keys, such as a lone "&". The size is the one announced in
        // the headers.
        if (request.method == QLatin1String("GET") && request.bodySize > 0)
            return QStringLiteral("a GET with a body");
        // The comparison is exact, so a content type with a charset parameter after it is a fault
        // too.
        if (request.method == QLatin1String("POST") && request.contentType != "application/x-www-form-urlencoded")
            return QStringLiteral("a POST of ") + QString::fromLatin1(request.contentType);
        return QString();
    }
    return QStringLiteral("%1 %2 with the query keys (%3) and the form keys (%4) is not in the table")
        .arg(request.method, request.path, request.queryKeys.join(QLatin1Char(',')),
             request.formKeys.join(QLatin1Char(',')));
}

QString FakeCloudService::changeDocument(const QList<Row>& rows)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE SYNC>"));
    xml.writeStartElement(QStringLiteral("SYNC"));
    xml.writeAttribute(QStringLiteral("Sender"), QStringLiteral("ME"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("1.1"));
    xml.writeStartElement(QStringLiteral("INSERT_UPDATE"));
    for (const Row& row : rows) {
        // Every row opens its own table element, even when the next row belongs to the same table;
        // storeDocument() reads the table afresh from each one, so the order of rows across tables
        // is kept.
        xml.writeStartElement(elementOfTable(row.table));
        xml.writeStartElement(QStringLiteral("RECORD"));
        for (const auto& value : row.values) {
            // Values travel as Base64 of their UTF-8 bytes: "ab" is written as "YWI=". The
            // attachment column carries a marker instead, which storeDocument() replaces when
            // content comes with the document.
            xml.writeAttribute(value.first, value.first == QLatin1String("attachment")
                                                ? QStringLiteral("#file")
                                                : QString::fromLatin1(value.second.toUtf8().toBase64()));
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool FakeCloudService::start()
{
    if (m_server.isListening())
        return true;
    // The port is 0 at first, which lets the system choose a free one. The choice is kept, so a
    // start after stop() asks for the same port and an address handed out earlier stays valid; if
    // that port has been taken meanwhile, the result is false.
    if (m_server.listen(QHostAddress::LocalHost, m_port)) {
        m_port = m_server.serverPort();
        return true;
    }
    return false;
}

void FakeCloudService::stop()
{
    m_server.close();
}

QUrl FakeCloudService::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void FakeCloudService::useInSettings() const
{
    QSettings settings;
    settings.setValue(QStringLiteral("cloudServiceAddress"), address().toString());
    // Writes the value out at once, so that other readers of the same settings find it without
    // waiting for the event loop.
    settings.sync();
}

void FakeCloudService::addAccount(const QString& email, const QString& password)
{
    // Adding a known e-mail replaces its password; a token issued earlier stays valid.
    m_passwords.insert(email, password);
}

QString FakeCloudService::tokenFor(const QString& email) const
{
    // The map runs from token to e-mail, so the reverse lookup has to scan. The result is empty
    // until the account has logged in once.
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it) {
        if (it.value() == email)
            return it.key();
    }
    return QString();
}

QList<FakeCloudService::Request> FakeCloudService::requestsTo(const QString& path) const
{
    QList<Request> found;
    for (const Request& request : m_requests) {
        if (request.path == path)
            found << request;
    }
    return found;
}

QStringList FakeCloudService::uids(const QString& email, const QString& table) const
{
    // value() yields empty defaults for an unknown account or table, so asking does not create a
    // store as operator[] would. The keys come sorted, not in order of arrival.
    return m_stores.value(email).tables.value(table).keys();
}

QString FakeCloudService::value(const QString& email, const QString& table, const QString& uid,
                                const QString& column) const
{
    const Record record = m_stores.value(email).tables.value(table).value(uid);
    for (const auto& attribute : record.attributes) {
        if (attribute.first == column)
            return decoded(attribute.second);
    }
    return QString();
}

bool FakeCloudService::holdsAttachmentContent(const QString& email, const QString& uid) const
{
    return m_stores.value(email).attachmentContent.contains(uid);
}

bool FakeCloudService::readHead(Incoming& incoming)
{
    const int headerEnd = incoming.data.indexOf("\r\n\r\n");
    // Nothing in the request is touched until the blank line is there, so the caller can simply
    // try again with more data.
    if (headerEnd < 0)
        return false;
    // Skips the four bytes of the blank line: a head of 14 bytes puts the start of the body at 18.
    incoming.headerEnd = headerEnd + 4;
    Request& request = incoming.request;
    const QList<QByteArray> lines = incoming.data.left(headerEnd).split('\n');
    // The request line runs through this loop as well and matches neither name. Header names are
    // compared in lower case, and trimming removes the carriage return that splitting at the
    // newline leaves. Without a Content-Length the body size stays 0.
    for (const QByteArray& line : lines) {
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (name == "content-length")
            request.bodySize = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        else if (name == "content-type")
            request.contentType = line.mid(line.indexOf(':') + 1).trimmed();
    }
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = QString::fromLatin1(first.value(0));
    request.target = first.value(1);
    if (request.target.startsWith("http://")) {
        // Absolute form: the request came through the proxy.
        const int pathStart = request.target.indexOf('/', 7);
        // 7 is the length of the scheme prefix. With the host "h:80" followed by "/a", the slash
        // is at index 11, so the host is the 4 characters from index 7 and the target becomes
        // "/a". A target that ends with the host gets "/".
        request.host = QString::fromLatin1(request.target.mid(7, pathStart < 0 ? -1 : pathStart - 7));
        request.target = pathStart < 0 ? QByteArray("/") : request.target.mid(pathStart);
    }
    const int question = request.target.indexOf('?');
    request.path = QString::fromLatin1(question < 0 ? request.target : request.target.left(question));
    if (question >= 0) {
        request.query = request.target.mid(question + 1);
        request.fields = decodeForm(request.query, &request.queryKeys);
    }
    return true;
}

void FakeCloudService::readRequest(QTcpSocket* socket)
{
    if (m_refused.contains(socket)) {
        socket->readAll();   // the rest of a refused body is never looked at
        return;
    }
    // Creates the entry when the first bytes arrive. The reference is valid only as long as the
    // entry stays in the hash, so it must not be used after a removal.
    Incoming& incoming = m_incoming[socket];
    const QByteArray arrived = socket->readAll();
    // The second test is needed when the head arrived without any body bytes: drained is then
    // still 0, and only the announced size shows that the upload is being refused.
    if (incoming.drained > 0 || (incoming.headerEnd >= 0 && m_uploadLimit > 0
                                 && incoming.request.bodySize > m_uploadLimit)) {
        // A refused body is read to its end and dropped, then answered 413.
        incoming.drained += arrived.size();
        if (incoming.drained < incoming.request.bodySize)
            return;
        m_refused.insert(socket);
        const QByteArray body("<error=TOO LARGE>");
        // The answer waits for the whole body, so a client that sends everything before it reads
        // still gets to see the 413.
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return;
    }
    incoming.data += arrived;
    if (incoming.headerEnd < 0) {
        if (!readHead(incoming))
            return;
        // Reached once per request, right after its head was parsed. The request is recorded here
        // without body or form fields, since the normal path below is not taken.
        if (m_uploadLimit > 0 && incoming.request.bodySize > m_uploadLimit) {
            m_requests << incoming.request;
            if (m_uploadRefusal == CloseUnread) {
                m_refused.insert(socket);
                // abort() can emit disconnected at once, and that handler removes this socket's
                // entry, so incoming must not be touched afterwards.
                socket->abort();
                return;
            }
            // Counts the body bytes that came along with the head.
            incoming.drained = incoming.data.size() - incoming.headerEnd;
            incoming.data.clear();
            if (incoming.drained < incoming.request.bodySize)
                return;
            // The call below reads nothing new as a rule, finds the count complete and answers.
            // With a limit of 10 and 20 bytes announced and present, drained is 20, so the test
            // for missing bytes fails and the 413 goes out.
            incoming.drained = incoming.request.bodySize;
            readRequest(socket);   // all of it is here already: answer now
            return;
        }
    }
    if (incoming.data.size() < incoming.headerEnd + incoming.request.bodySize)
        return;
    // Copied because the entry is removed a few lines further on, while the answer may still need
    // the request after a delay.
    Request request = incoming.request;
    request.body = incoming.data.mid(incoming.headerEnd, request.bodySize);
    const QMap<QString, QString> form = decodeForm(request.body, &request.formKeys);
    // Query and form share one map; a form value replaces a query value of the same key.
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        request.fields.insert(it.key(), it.value());
    m_incoming.remove(socket);
    // Recorded before the mode is looked at, so requests() also shows those that never get an
    // answer.
    m_requests << request;

    if (m_mode == Unanswered && fails(request)) {
        const QString fault = formFault(request);
        int status = 200;
        // The store changes although the client hears nothing. Silent differs: it returns further
        // down without serving or checking the form.
        if (fault.isEmpty())
            serve(request, &status);
        else
            m_violations << fault;
        return;   // the answer never goes
    }
    if (m_delayMs > 0 || m_mode == Silent) {
        if (m_mode == Silent && fails(request))
            return;   // never answers
        // The socket is the timer's context object, so the answer is dropped if the connection is
        // deleted first. answer() reads the mode when the timer fires, so a mode set during the
        // delay already applies.
        QTimer::singleShot(m_delayMs, socket, [this, socket, request] { answer(socket, request); });
    } else {
        answer(socket, request);
    }
}

void FakeCloudService::answer(QTcpSocket* socket, const Request& request)
{
    int status = 200;
    QByteArray body;
    const bool failing = fails(request);
    const QString fault = formFault(request);
    // The form is judged ahead of the failure modes below, so a malformed request is noted as a
    // violation even while the service is told to fail. Garbage, CloseAfterReading and HttpError
    // do not reach serve() and leave the stores unchanged.
    if (!fault.isEmpty()) {
        m_violations << fault;
        status = 400;
        body = "<error=FORM>";
    } else if (m_mode == Garbage && failing) {
        body = QByteArrayLiteral("%%\x01 this is no answer at all <<");
    } else if (m_mode == CloseAfterReading && failing) {
        socket->disconnectFromHost();
        return;
    } else if (m_mode == HttpError && failing) {
        status = 500;
        // The body reads like a success on purpose of the test: only the HTTP status tells the
        // client that the request failed.
        body = QByteArrayLiteral("<success><token=0123456789abcdef><status=ok>");
    } else {
        body = serve(request, &status);
        // Inserted before the head is built, so Content-Length counts it: "<success>" has 9 bytes,
        // gets the zero at index 4 and is announced with 10.
        if (m_mode == ZeroByte && failing)
            body.insert(body.size() / 2, '\0');
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed")
        + "\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n";
    if (m_mode == CutShort && failing) {
        // The head still announces the full length: for "<success>" it says 9, but 4 bytes follow
        // before the close.
        socket->write(head + body.left(body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + body);
    socket->disconnectFromHost();
}

bool FakeCloudService::fails(const Request& request) const
{
    // Both filters must match, and an empty one matches anything. With a failing table set, a
    // request without a TABLE field, such as a login, does not fail.
    return (m_failingPath.isEmpty() || m_failingPath == request.path)
        && (m_failingTable.isEmpty() || m_failingTable == request.fields.value(QStringLiteral("TABLE")));
}

QString FakeCloudService::emailForToken(const QString& token) const
{
    return m_tokens.value(token);
}

QByteArray FakeCloudService::serve(const Request& request, int* status)
{
    const QMap<QString, QString>& f = request.fields;
    const QString path = request.path;
    if (path == QLatin1String("/cloud/check/latestversion.php"))
        return m_releaseReply.toLatin1();
    if (path == QLatin1String("/cloud/createuser.php")) {
        const QString email = f.value(QStringLiteral("EMAIL"));
        if (email.isEmpty() || m_passwords.contains(email))
            return "<error=EXISTS>";
        m_passwords.insert(email, f.value(QStringLiteral("PASSWORD")));
        return "<success>";
    }
    if (path == QLatin1String("/cloud/loginuser.php")) {
        const QString email = f.value(QStringLiteral("EMAIL"));
        if (!m_passwords.contains(email) || m_passwords.value(email) != f.value(QStringLiteral("PASSWORD")))
            return "<error=401>";
        // A repeated login returns the token already issued, so several devices of one account
        // share it.
        QString token = tokenFor(email);
        if (token.isEmpty()) {
            token = QUuid::createUuid().toString(QUuid::Id128);
            m_tokens.insert(token, email);
        }
        return "<token=" + token.toLatin1() + ">";
    }
    const QString email = emailForToken(f.value(QStringLiteral("TOKEN")));
    // Answered before the general token check, so an unknown token gets status 200 with an error
    // body here and 403 on the paths below.
    if (path == QLatin1String("/cloud/gettokenconfirmation.php"))
        return email.isEmpty() ? "<error=TOKEN>" : "<success>";
    if (email.isEmpty()) {
        *status = 403;
        return "<error=TOKEN>";
    }
    // An account without data, new or just wiped, gets an empty store here. Deleting the account
    // below destroys the object behind this reference, so that branch returns at once.
    Store& store = m_stores[email];
    // The table names the device "DEVICE" in queries and "device" in form bodies.
    const QString device = f.contains(QStringLiteral("DEVICE")) ? f.value(QStringLiteral("DEVICE"))
                                                                 : f.value(QStringLiteral("device"));
    if (path == QLatin1String("/cloud/deleteuserconfirm.php")) {
        m_passwords.remove(email);
        m_tokens.remove(f.value(QStringLiteral("TOKEN")));
        m_stores.remove(email);
        return "<status=deleted>";
    }
    if (path == QLatin1String("/cloud/resetsync.php")) {
        // A wipe clears rows, log and delivery positions together; positions kept over an emptied
        // log would point past its end. A plain reset forgets only this device's positions, so its
        // next lists are complete again while other devices go on as before.
        if (f.value(QStringLiteral("WIPE")) == QLatin1String("YES"))
            store = Store();
        else
            store.delivered.remove(device);
        return "<status=reset>";
    }
    if (path == QLatin1String("/cloud/getupdatelist.php"))
        return updateList(store, f.value(QStringLiteral("TABLE")), device).toUtf8();
    if (path == QLatin1String("/cloud/postupdatelist.php")) {
        storeDocument(store, device, f.value(QStringLiteral("xml")), QString());
        return "<status=stored>";
    }
    if (path == QLatin1String("/cloud/postlargeupdatelist.php")) {
        storeDocument(store, device, f.value(QStringLiteral("xml")), f.value(QStringLiteral("attachment")));
        return "<status=stored>";
    }
    if (path == QLatin1String("/cloud/getattachment.php"))
        return attachmentDocument(store, decoded(f.value(QStringLiteral("uid")))).toUtf8();
    *status = 404;
    return "not found";
}

// Tells the elements apart by depth: 1 is the root, 2 the stream (INSERT_UPDATE or DELETE), 3 the
// table and 4 a RECORD. A parse error ends the loop, and records read before it remain stored.
void FakeCloudService::storeDocument(Store& store, const QString& device, const QString& xml,
                                     const QString& content)
{
    QXmlStreamReader reader(xml);
    QString stream;
    QString table;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QString name = reader.name().toString();
        if (depth == 2)
            stream = name;
        else if (depth == 3)
            table = tableOfElement(name);
        else if (depth == 4 && name == QLatin1String("RECORD")) {
            Record record;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                record.attributes << qMakePair(attribute.name().toString(), attribute.value().toString());
            if (stream == QLatin1String("INSERT_UPDATE")) {
                QString uid;
                // The uid is decoded for use as the key, while the attributes keep their Base64
                // form so that they can be sent on unchanged. The loop works on references because
                // content is put in place of the attachment marker.
                for (auto& attribute : record.attributes) {
                    if (attribute.first == QLatin1String("uid"))
                        uid = decoded(attribute.second);
                    if (attribute.first == QLatin1String("attachment") && !content.isEmpty())
                        attribute.second = content;
                }
                // A row without a uid has no key to be stored under and is skipped.
                if (uid.isEmpty())
                    continue;
                // Only an attachment row takes the content; a row without it replaces it.
                if (table == QLatin1String("nuattachments")) {
                    if (content.isEmpty())
                        store.attachmentContent.remove(uid);
                    else
                        store.attachmentContent.insert(uid);
                }
                // Replaces the whole record, so a column missing from the new one is gone.
                store.tables[table][uid] = record;
                store.log << Change { table, uid, device };
            } else if (stream == QLatin1String("DELETE")) {
                // In the DELETE stream the uid is plain text, not Base64; updateList() writes it
                // the same way.
                QString uid;
                for (const auto& attribute : record.attributes) {
                    if (attribute.first == QLatin1String("uid"))
                        uid = attribute.second;
                }
                store.tables[table].remove(uid);
                store.attachmentContent.remove(uid);
                // Logged even if the row was not held, so the other devices are still told of the
                // deletion.
                store.log << Change { table, uid, device };
            }
        }
    }
}

QString FakeCloudService::updateList(Store& store, const QString& table, const QString& device)
{
    QStringList uids;
    // A missing entry differs from position 0: it means that the device never had this table's
    // list. It then gets the rows that exist now and no deletions.
    if (!store.delivered.value(device).contains(table)) {
        uids = store.tables.value(table).keys();   // a new or reset device gets everything
    } else {
        // With 5 log entries and a stored position of 3, entries 3 and 4 are looked at. The
        // device's own changes are passed over, and a row changed twice is taken once.
        for (int i = store.delivered.value(device).value(table); i < store.log.size(); ++i) {
            const Change& change = store.log.at(i);
            if (change.table == table && change.device != device && !uids.contains(change.uid))
                uids << change.uid;
        }
    }
    // Moved to the end of the log as soon as the list is made, whether or not the client receives
    // it. In the example above the position becomes 5, so an immediate second call finds nothing.
    store.delivered[device][table] = store.log.size();

    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE SYNC>"));
    xml.writeStartElement(QStringLiteral("SYNC"));
    xml.writeAttribute(QStringLiteral("Sender"), QStringLiteral("CloudService"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("1.1"));
    xml.writeStartElement(QStringLiteral("INSERT_UPDATE"));
    xml.writeStartElement(elementOfTable(table));
    for (const QString& uid : uids) {
        // The present state decides, not the kind of change: a row added and then deleted since
        // the last list appears only in the DELETE part below.
        if (!store.tables.value(table).contains(uid))
            continue;
        xml.writeStartElement(QStringLiteral("RECORD"));
        for (const auto& attribute : store.tables.value(table).value(uid).attributes) {
            if (attribute.first == QLatin1String("attachment") && store.attachmentContent.contains(uid))
                continue;   // the content comes with its own request
            // Values are stored in their Base64 form and must not be encoded again.
            xml.writeAttribute(attribute.first, attribute.second);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("DELETE"));
    xml.writeStartElement(elementOfTable(table));
    for (const QString& uid : uids) {
        if (store.tables.value(table).contains(uid))
            continue;
        xml.writeStartElement(QStringLiteral("RECORD"));
        xml.writeAttribute(QStringLiteral("uid"), uid);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    // Names every attachment whose content is held, not just those changed since the last list, so
    // a client can see which contents it may fetch.
    if (table == QLatin1String("nuattachments")) {
        xml.writeStartElement(QStringLiteral("ATTACHMENT_LIST"));
        xml.writeStartElement(QStringLiteral("ATTACHMENT_UID_LIST"));
        for (const QString& uid : std::as_const(store.attachmentContent)) {
            xml.writeStartElement(QStringLiteral("RECORD"));
            xml.writeAttribute(QStringLiteral("uid"), uid);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

QString FakeCloudService::attachmentDocument(const Store& store, const QString& uid) const
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE SYNC>"));
    xml.writeStartElement(QStringLiteral("SYNC"));
    xml.writeAttribute(QStringLiteral("Sender"), QStringLiteral("CloudService"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("1.1"));
    xml.writeStartElement(QStringLiteral("INSERT_UPDATE"));
    xml.writeStartElement(QStringLiteral("nuattachments"));
    // An unknown uid gives a well-formed document with an empty table element. Unlike
    // updateList(), this includes the attachment content and leaves the delivery positions alone,
    // so it can be asked for repeatedly.
    if (store.tables.value(QStringLiteral("nuattachments")).contains(uid)) {
        xml.writeStartElement(QStringLiteral("RECORD"));
        for (const auto& attribute : store.tables.value(QStringLiteral("nuattachments")).value(uid).attributes)
            xml.writeAttribute(attribute.first, attribute.second);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}
