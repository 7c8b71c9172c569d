// A stand-in for the mobile application: speaks the WiFi sync line protocol to
// the desktop over TCP, keeps its own rows in memory and writes them out.
//
//   merivon_syncpeer --port N --name NAME --state in.json --out out.json
//                    [--pair] [--push-first] [--cut-mid-push] [--silent SECONDS]
//
// in.json:  { "rows": { table: { uid: { column: text-or-null } } },
//             "afterPull": { "set": [ { "table": t, "row": {...} } ], "delete": [ [t, uid] ] } }
// out.json: { "result": ..., "code": ..., "received": text, "rows": {...}, "lines": [...] }

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QXmlStreamReader>

#include <optional>

namespace {

// The change document writes its table sections in this order, in both the update and the delete
// part.
const QStringList kTables = { "nucontexts", "nuprojects", "nuitems", "nuprojectcontext",
                              "nuitemcontext", "nuitempredecessors", "nuitemprogress", "nuattachments" };
// Columns for which an empty attribute stands for null. apply() reads "" in them as null and
// record() writes their nulls as ""; a null in another column is left out of the record. The names
// are upper case, so callers compare with toUpper().
const QStringList kNullNamed = { "COMPLETED_DT", "REVIEW_DT", "END_DT", "START_DT", "REPEAT", "SUPER_UID",
                                 "DELETED_FLAG" };

// One table is named in the plural in the rows but in the singular in the XML; the other names
// pass through unchanged. elementOf() is the inverse and the two must stay in step.
QString tableOf(const QString& element)
{
    return element == QLatin1String("nuitempredecessor") ? QStringLiteral("nuitempredecessors") : element;
}

QString elementOf(const QString& table)
{
    return table == QLatin1String("nuitempredecessors") ? QStringLiteral("nuitempredecessor") : table;
}

// Line breaks and tabs become character references because an XML parser turns raw ones inside an
// attribute value into spaces. The value a<b followed by a newline is written as a&lt;b&#xa; and
// comes back intact.
QString escaped(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#xa;"; break;
        case '\r': out += "&#xd;"; break;
        case '\t': out += "&#x9;"; break;
        default: out += c;
        }
    }
    return out;
}

// Holds one side of the exchange: the rows, what has changed in them, and the socket with its
// unread bytes. apply() brings received documents into the rows, and the document builders read
// the rows back out. No event loop runs, so the blocking waits are what move data through the
// socket.
class Peer
{
public:
    QJsonObject rows;   // table -> uid -> row
    // Table and uid of the rows to send as updates. Rows taken over by apply() are not added, so
    // what came from the desktop is not sent back as a change.
    QSet<QPair<QString, QString>> dirty;
    QList<QPair<QString, QString>> deleted;
    // Uids from the ATTACHMENT_LIST of applied documents; main() does not push the files named
    // here.
    QStringList desktopAttachments;
    QJsonArray lines;
    QTcpSocket socket;
    QByteArray buffer;

    // Returns the next line without its line ending, or nullopt on timeout or when the connection
    // is gone and nothing is left to read. Bytes after the line stay in the buffer for the next
    // call, so several lines arriving in one packet are handed out one at a time.
    std::optional<QString> readLine(int msecs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const qsizetype end = buffer.indexOf('\n');
            if (end >= 0) {
                // Decoding waits for the whole line, so a multi-byte UTF-8 character split between
                // two packets is not damaged.
                QString line = QString::fromUtf8(buffer.left(end));
                buffer.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                // Keeps long lines, such as those carrying file contents, out of the log written
                // to the output file.
                if (line.size() < 200)
                    lines.append(line);
                return line;
            }
            if (timer.elapsed() > msecs)
                return std::nullopt;
            // Tested after the buffer has been searched, so complete lines received before the
            // disconnect are still delivered.
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                return std::nullopt;
            if (socket.waitForReadyRead(200))
                buffer += socket.readAll();
            else if (socket.bytesAvailable())
                buffer += socket.readAll();
        }
    }

    void send(const QByteArray& data)
    {
        socket.write(data);
        socket.waitForBytesWritten(30000);
    }

    // Reads lines up to the marker; the document is everything before it.
    std::optional<QString> readDocumentUntil(const QString& marker, QString* other = nullptr)
    {
        // The lines are joined with line feeds again at the end, since the document puts
        // attributes on lines of their own and they need white space between them.
        QStringList doc;
        for (;;) {
            const auto line = readLine();
            if (!line)
                return std::nullopt;
            if (*line == marker)
                return doc.join('\n');
            if (other && (line->startsWith("-GET ATTACHMENTS") || line->startsWith("-SYNC ERROR"))) {
                *other = *line;
                return std::nullopt;
            }
            doc << *line;
        }
    }

    // Walks the document by depth: 1 is the root, 2 the section, 3 the table and 4 a record. For a
    // uid under INSERT_UPDATE and nuitems, stream and table therefore still hold those two names
    // when the record is reached. Returns false for malformed XML, but records read before the
    // error have already been applied.
    bool apply(const QString& text)
    {
        QXmlStreamReader xml(text);
        QString stream, table;
        int depth = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                const QString name = xml.name().toString();
                if (depth == 2)
                    stream = name;
                else if (depth == 3)
                    table = tableOf(name);
                else if (depth == 4) {
                    const auto attrs = xml.attributes();
                    // Without a uid there is no key to store the record under. Skipping it is
                    // harmless to the depth, as its end element is still read and counted.
                    if (!attrs.hasAttribute("uid"))
                        continue;
                    const QString uid = attrs.value("uid").toString();
                    if (stream == "ATTACHMENT_LIST") {
                        desktopAttachments << uid;
                    } else if (stream == "DELETE") {
                        // QJsonObject values are copies, so the changed table has to be put back
                        // into rows.
                        QJsonObject t = rows.value(table).toObject();
                        t.remove(uid);
                        rows.insert(table, t);
                    } else if (stream == "INSERT_UPDATE") {
                        QJsonObject t = rows.value(table).toObject();
                        // Starts from the stored row, so columns the record does not mention keep
                        // their values.
                        QJsonObject row = t.value(uid).toObject();
                        for (const auto& a : attrs) {
                            const QString col = a.name().toString();
                            if (col == "id")
                                continue;
                            const QString v = a.value().toString();
                            // An empty REPEAT becomes null, while an empty value in a column
                            // outside kNullNamed stays an empty string.
                            row.insert(col, v.isEmpty() && kNullNamed.contains(col.toUpper()) ? QJsonValue()
                                                                                               : QJsonValue(v));
                        }
                        t.insert(uid, row);
                        rows.insert(table, t);
                    }
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        return !xml.hasError();
    }

    // Builds one RECORD element that apply() can read back. A row with REPEAT null and a null in a
    // column outside kNullNamed yields REPEAT="" and nothing for the other column.
    QString record(const QJsonObject& row, bool withIdOf = true) const
    {
        // One attribute per line: the document must keep its line breaks.
        QString out = "   <RECORD";
        if (withIdOf)
            out += "\n    id=\"77\"";
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.value().isNull()) {
                if (kNullNamed.contains(it.key().toUpper()))
                    out += QStringLiteral("\n    %1=\"\"").arg(it.key());
                continue;
            }
            // Both values go into a single arg() call, which replaces the markers in one pass.
            // With chained calls, a %2 inside the first value would be replaced too.
            out += QStringLiteral("\n    %1=\"%2\"").arg(it.key(), escaped(it.value().toString()));
        }
        return out + "/>\n";
    }

    // Builds the whole push: dirty rows, deletions, then the uids of the files held here. Tables
    // with nothing to send still get their empty element.
    QString changeDocument() const
    {
        QString doc = "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n <INSERT_UPDATE>\n";
        for (const QString& table : kTables) {
            doc += QStringLiteral("  <%1>\n").arg(elementOf(table));
            const QJsonObject t = rows.value(table).toObject();
            for (auto it = t.begin(); it != t.end(); ++it) {
                if (!dirty.contains({ table, it.key() }))
                    continue;
                QJsonObject row = it.value().toObject();
                if (table == "nuattachments" && !row.value("attachment").isNull())
                    continue;   // file contents travel one by one
                doc += record(row);
            }
            doc += QStringLiteral("  </%1>\n").arg(elementOf(table));
        }
        doc += " </INSERT_UPDATE>\n <DELETE>\n";
        // Deletions were recorded in the order they were made, so the list is searched once per
        // table to group them under their elements.
        for (const QString& table : kTables) {
            doc += QStringLiteral("  <%1>\n").arg(elementOf(table));
            for (const auto& d : deleted)
                if (d.first == table)
                    doc += QStringLiteral("   <RECORD uid=\"%1\"/>\n").arg(escaped(d.second));
            doc += QStringLiteral("  </%1>\n").arg(elementOf(table));
        }
        doc += " </DELETE>\n <ATTACHMENT_LIST>\n  <ATTACHMENT_UID_LIST>\n";
        for (const QString& uid : ownFileAttachments())
            doc += QStringLiteral("   <RECORD uid=\"%1\"/>\n").arg(escaped(uid));
        doc += "  </ATTACHMENT_UID_LIST>\n </ATTACHMENT_LIST>\n</SYNC>\n";
        return doc;
    }

    QStringList ownFileAttachments() const
    {
        QStringList uids;
        const QJsonObject t = rows.value("nuattachments").toObject();
        // A missing key gives an undefined value, which isNull() does not count as null, so
        // contains() is needed to leave out rows without an attachment column.
        for (auto it = t.begin(); it != t.end(); ++it)
            if (!it.value().toObject().value("attachment").isNull()
                && it.value().toObject().contains("attachment"))
                uids << it.key();
        return uids;
    }

    // Wraps one attachment row in a document of its own, with no delete section or uid list. The
    // caller adds the end marker.
    QString attachmentDocument(const QString& uid) const
    {
        return "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n <INSERT_UPDATE>\n  <nuattachments>\n"
            + record(rows.value("nuattachments").toObject().value(uid).toObject())
            + "  </nuattachments>\n </INSERT_UPDATE>\n</SYNC>\n";
    }
};

} // namespace

// Runs the exchange strictly in order: optional pairing, pull, local edits, push, attachments in,
// attachments out. Each ending goes through finish(), which returns 0 whatever happened, so a test
// has to read "result" in the output file and not the exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the argument after the name, or an empty string when the option is absent or comes
    // last. An absent --silent thus becomes 0, which turns that mode off.
    auto option = [&](const QString& name) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const bool pair = args.contains("--pair");
    const bool pushFirst = args.contains("--push-first");
    const bool cutMidPush = args.contains("--cut-mid-push");
    const int silent = option("--silent").toInt();
    const QString name = option("--name");

    Peer peer;
    QJsonObject state;
    {
        QFile in(option("--state"));
        if (in.open(QIODevice::ReadOnly))
            state = QJsonDocument::fromJson(in.readAll()).object();
    }
    peer.rows = state.value("rows").toObject();
    QJsonObject out;
    // Captures by reference, so the file shows the rows and lines as they are when the run ends,
    // including after a failure halfway.
    auto finish = [&](const QString& result) {
        out.insert("result", result);
        out.insert("rows", peer.rows);
        out.insert("lines", peer.lines);
        QFile file(option("--out"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(out).toJson());
        return 0;
    };

    peer.socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(option("--port").toUInt()));
    if (!peer.socket.waitForConnected(10000))
        return finish("no connection");

    // Connects and sends nothing, to find out whether and when the server hangs up. The short wait
    // lets the socket notice the close; its return value does not matter.
    if (silent > 0) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < silent * 1000) {
            peer.socket.waitForReadyRead(100);
            if (peer.socket.state() != QAbstractSocket::ConnectedState)
                return finish(QStringLiteral("closed by server after %1 ms").arg(timer.elapsed()));
        }
        return finish("still connected");
    }

    if (pair) {
        peer.send("+FIRST SYNC\n");
        for (;;) {
            const auto line = peer.readLine();
            if (!line)
                return finish("closed at pairing");
            // Other lines before the answer are passed over. The prefix is 12 characters long, so
            // "-FIRST SYNC 4711" leaves "4711" as the code.
            if (line->startsWith("-FIRST SYNC ")) {
                out.insert("code", line->mid(12));
                break;
            }
        }
    }

    if (!pushFirst) {
        peer.send(QStringLiteral("+GET SYNC %1\n").arg(name).toUtf8());
        const auto doc = peer.readDocumentUntil("-GET SYNC");
        if (!doc)
            return finish("refused at +GET SYNC");
        out.insert("received", *doc);
        // Applied before the edits below, so those land on top of the desktop's rows as a user's
        // later changes would.
        if (!peer.apply(*doc))
            return finish("unreadable change document");
    }

    // What the user changed on the phone since.
    const QJsonObject after = state.value("afterPull").toObject();
    for (const QJsonValue& v : after.value("set").toArray()) {
        const QString table = v.toObject().value("table").toString();
        const QJsonObject row = v.toObject().value("row").toObject();
        QJsonObject t = peer.rows.value(table).toObject();
        QJsonObject existing = t.value(row.value("uid").toString()).toObject();
        // Overwrites the given columns and leaves the rest of the row alone. A uid not yet known
        // starts from an empty row.
        for (auto it = row.begin(); it != row.end(); ++it)
            existing.insert(it.key(), it.value());
        t.insert(row.value("uid").toString(), existing);
        peer.rows.insert(table, t);
        peer.dirty.insert({ table, row.value("uid").toString() });
    }
    for (const QJsonValue& v : after.value("delete").toArray()) {
        const QString table = v.toArray().at(0).toString();
        const QString uid = v.toArray().at(1).toString();
        QJsonObject t = peer.rows.value(table).toObject();
        // changeDocument() looks for dirty uids among the existing rows, so a row both set and
        // deleted here is sent as a deletion and not as an update.
        t.remove(uid);
        peer.rows.insert(table, t);
        peer.deleted.append({ table, uid });
    }

    const QByteArray push = peer.changeDocument().toUtf8();
    if (cutMidPush) {
        // Half the bytes go out without the end marker, then abort() drops the connection at once
        // instead of closing it in an orderly way.
        peer.send("+PUSH SYNC\n" + push.left(push.size() / 2));
        peer.socket.abort();
        return finish("cut off");
    }
    peer.send("+PUSH SYNC\n" + push + "-PUSH SYNC\n");
    // Skips other lines until the desktop asks for attachments. An error line becomes the result
    // word for word.
    for (;;) {
        const auto line = peer.readLine();
        if (!line)
            return finish("closed after push");
        if (line->startsWith("-SYNC ERROR"))
            return finish(*line);
        if (*line == "-REQUEST ATTACHMENTS")
            break;
    }

    // One request fetches one file: a document ending in "-GETNEXT ATTACHMENT" means ask again,
    // and "-GET ATTACHMENTS" means there are no more. With two files the request is sent three
    // times.
    int pulled = 0;
    for (;;) {
        peer.send("+GET ATTACHMENTS\n");
        QString other;
        const auto doc = peer.readDocumentUntil("-GETNEXT ATTACHMENT", &other);
        if (doc) {
            if (!peer.apply(*doc))
                return finish("unreadable attachment document");
            ++pulled;
            continue;
        }
        // On a timeout or lost connection other is still empty, so the result is "attachments: "
        // with nothing after it.
        if (other != "-GET ATTACHMENTS")
            return finish("attachments: " + other);
        const auto invite = peer.readLine();
        if (!invite || *invite != "+PUSH ATTACHMENTS")
            return finish("no invitation to push attachments");
        break;
    }
    out.insert("pulledAttachments", pulled);

    int pushed = 0;
    // The files just pulled are among the rows by now as well; checking the desktop's list keeps
    // those it named from being sent back.
    for (const QString& uid : peer.ownFileAttachments()) {
        if (peer.desktopAttachments.contains(uid))
            continue;
        peer.send(peer.attachmentDocument(uid).toUtf8() + "-PUSHNEXT ATTACHMENT\n");
        const auto line = peer.readLine();
        // The same invitation answers each file, so the next one is not sent until the previous
        // one has been acknowledged.
        if (!line || *line != "+PUSH ATTACHMENTS")
            return finish("attachment push answered with " + line.value_or("nothing"));
        ++pushed;
    }
    out.insert("pushedAttachments", pushed);
    peer.send("-PUSH ATTACHMENTS\n");
    // Here no line is the good outcome. Since readLine() gives nullopt both for a close and for
    // ten silent seconds, the socket state tells "ok" from "left open".
    const auto rest = peer.readLine(10000);
    if (rest)
        return finish("unexpected line after the exchange: " + *rest);
    return finish(peer.socket.state() == QAbstractSocket::ConnectedState ? "left open" : "ok");
}
