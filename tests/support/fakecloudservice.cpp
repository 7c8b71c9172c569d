#include "fakecloudservice.h"

#include <QHostAddress>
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

QString tableOfElement(const QString& element)
{
    return element == QLatin1String("nuitempredecessor") ? QStringLiteral("nuitempredecessors") : element;
}

QString elementOfTable(const QString& table)
{
    return table == QLatin1String("nuitempredecessors") ? QStringLiteral("nuitempredecessor") : table;
}

QMap<QString, QString> decodeForm(const QByteArray& text)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

} // namespace

FakeCloudService::FakeCloudService(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeCloudService::~FakeCloudService()
{
    // The sockets must not call back into members that are already gone.
    m_server.close();
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
}

bool FakeCloudService::start()
{
    if (m_server.isListening())
        return true;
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
    settings.sync();
}

void FakeCloudService::addAccount(const QString& email, const QString& password)
{
    m_passwords.insert(email, password);
}

QString FakeCloudService::tokenFor(const QString& email) const
{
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

void FakeCloudService::readRequest(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    qsizetype length = 0;
    for (const QByteArray& line : lines) {
        if (line.trimmed().toLower().startsWith("content-length:"))
            length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = QString::fromLatin1(first.value(0));
    request.target = first.value(1);
    request.body = buffer.mid(headerEnd + 4, length);
    const int question = request.target.indexOf('?');
    request.path = QString::fromLatin1(question < 0 ? request.target : request.target.left(question));
    if (question >= 0)
        request.fields = decodeForm(request.target.mid(question + 1));
    const QMap<QString, QString> form = decodeForm(request.body);
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        request.fields.insert(it.key(), it.value());
    buffer.clear();
    m_requests << request;

    if (m_delayMs > 0 || m_mode == Silent) {
        if (m_mode == Silent && (m_failingPath.isEmpty() || m_failingPath == request.path))
            return;   // never answers
        QTimer::singleShot(m_delayMs, socket, [this, socket, request] { answer(socket, request); });
    } else {
        answer(socket, request);
    }
}

void FakeCloudService::answer(QTcpSocket* socket, const Request& request)
{
    int status = 200;
    QByteArray body;
    const bool failing = m_failingPath.isEmpty() || m_failingPath == request.path;
    if (m_mode == Garbage && failing) {
        body = QByteArrayLiteral("%%\x01 this is no answer at all <<");
    } else if (m_mode == HttpError && failing) {
        status = 500;
        body = QByteArrayLiteral("<success><token=0123456789abcdef><status=ok>");
    } else {
        body = serve(request, &status);
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed")
        + "\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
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
        QString token = tokenFor(email);
        if (token.isEmpty()) {
            token = QUuid::createUuid().toString(QUuid::Id128);
            m_tokens.insert(token, email);
        }
        return "<token=" + token.toLatin1() + ">";
    }
    const QString email = emailForToken(f.value(QStringLiteral("TOKEN")));
    if (path == QLatin1String("/cloud/gettokenconfirmation.php"))
        return email.isEmpty() ? "<error=TOKEN>" : "<success>";
    if (email.isEmpty()) {
        *status = 403;
        return "<error=TOKEN>";
    }
    Store& store = m_stores[email];
    const QString device = f.contains(QStringLiteral("DEVICE")) ? f.value(QStringLiteral("DEVICE"))
                                                                 : f.value(QStringLiteral("device"));
    if (path == QLatin1String("/cloud/deleteuserconfirm.php")) {
        m_passwords.remove(email);
        m_tokens.remove(f.value(QStringLiteral("TOKEN")));
        m_stores.remove(email);
        return "<status=deleted>";
    }
    if (path == QLatin1String("/cloud/resetsync.php")) {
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
                for (auto& attribute : record.attributes) {
                    if (attribute.first == QLatin1String("uid"))
                        uid = decoded(attribute.second);
                    if (attribute.first == QLatin1String("attachment") && !content.isEmpty())
                        attribute.second = content;
                }
                if (uid.isEmpty())
                    continue;
                if (table == QLatin1String("nuattachments") && content.isEmpty()
                    && store.attachmentContent.contains(uid))
                    store.attachmentContent.remove(uid);   // a row without content replaces it
                if (!content.isEmpty())
                    store.attachmentContent.insert(uid);
                store.tables[table][uid] = record;
                store.log << Change { table, uid, device };
            } else if (stream == QLatin1String("DELETE")) {
                QString uid;
                for (const auto& attribute : record.attributes) {
                    if (attribute.first == QLatin1String("uid"))
                        uid = attribute.second;
                }
                store.tables[table].remove(uid);
                store.attachmentContent.remove(uid);
                store.log << Change { table, uid, device };
            }
        }
    }
}

QString FakeCloudService::updateList(Store& store, const QString& table, const QString& device)
{
    QStringList uids;
    if (!store.delivered.value(device).contains(table)) {
        uids = store.tables.value(table).keys();   // a new or reset device gets everything
    } else {
        for (int i = store.delivered.value(device).value(table); i < store.log.size(); ++i) {
            const Change& change = store.log.at(i);
            if (change.table == table && change.device != device && !uids.contains(change.uid))
                uids << change.uid;
        }
    }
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
        if (!store.tables.value(table).contains(uid))
            continue;
        xml.writeStartElement(QStringLiteral("RECORD"));
        for (const auto& attribute : store.tables.value(table).value(uid).attributes) {
            if (attribute.first == QLatin1String("attachment") && store.attachmentContent.contains(uid))
                continue;   // the content comes with its own request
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
