/*
 * Turns indented fixture text into database rows in three passes: add() has parseLine() build the
 * rows in memory, then checks the uids of projects, tasks and contexts for repeats, then inserts
 * the rows. A stack of open nodes, matched by indent, tells a row what it belongs to. Defaults,
 * known uids and the counter for made-up uids live in the object and carry over from one add()
 * call to the next. A refused line, uid or insert puts the defaults and the counter back as they
 * were before the call.
 */
#include "fixturetree.h"

#include "storage/kyschema.h"
#include "testsql.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {
const QString kCompleted = QStringLiteral("2026-01-01 10:00:00 +0000");

// An empty result means a kind with no table of its own here, such as link or row; parseLine()
// relies on it to refuse defaults for those and to spot an unknown kind.
QString tableOf(const QString& kind)
{
    if (kind == QLatin1String("project"))
        return QStringLiteral("nuprojects");
    if (kind == QLatin1String("task"))
        return QStringLiteral("nuitems");
    if (kind == QLatin1String("context"))
        return QStringLiteral("nucontexts");
    if (kind == QLatin1String("attachment"))
        return QStringLiteral("nuattachments");
    return QString();
}

QString nameColumn(const QString& table)
{
    return table == QLatin1String("nucontexts") ? QStringLiteral("subject") : QStringLiteral("name");
}

// Short attribute names to the columns they stand for, per table.
QString columnFor(const QString& table, const QString& key)
{
    // The same short word can mean different columns: type stays type on a link table but becomes
    // att_type on an attachment, so the table has to be looked at too.
    const bool links = table == QLatin1String("nuitemcontext") || table == QLatin1String("nuprojectcontext");
    if (key == QLatin1String("parent"))
        return QStringLiteral("super_uid");
    if (key == QLatin1String("project") && table == QLatin1String("nuitems"))
        return QStringLiteral("nuprojects_uid");
    if (key == QLatin1String("completed") && table == QLatin1String("nuitems"))
        return QStringLiteral("completed_dt");
    if (key == QLatin1String("level"))
        return QStringLiteral("protectionlevel");
    if (key == QLatin1String("review") || key == QLatin1String("start") || key == QLatin1String("end"))
        return key + QStringLiteral("_dt");
    if (key == QLatin1String("role") && links)
        return QStringLiteral("type");
    if (key == QLatin1String("type") && table == QLatin1String("nuattachments"))
        return QStringLiteral("att_type");
    return key;
}

// 2026-01-05, 2026-01-05T09:30 or 2026-01-05T09:30:15 as the stored UTC text.
QString storedDate(const QString& value)
{
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = iso.match(value);
    if (!m.hasMatch())
        return value;
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    // Parts that were not given are captured as empty text, which toInt() turns into 0, so
    // 2026-01-05 becomes 2026-01-05 00:00:00 +0000.
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid() || !time.isValid())
        return value;
    return QDateTime(date, time, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}
} // namespace

// Keeps a column once, the last value winning in the place of the first; appended twice, it would
// be named twice in the insert. Columns and values must stay the same length, as insert() pairs
// them by position.
void FixtureTree::Row::set(const QString& column, const QVariant& value)
{
    const int at = columns.indexOf(column);
    if (at >= 0) {
        values[at] = value;
        return;
    }
    columns << column;
    values << value;
}

// A column that was not set gives an invalid QVariant; parseLine() uses this to tell whether a
// task has a project.
QVariant FixtureTree::Row::get(const QString& column) const
{
    const int at = columns.indexOf(column);
    return at >= 0 ? values.at(at) : QVariant();
}

FixtureTree::FixtureTree(QSqlDatabase db)
    : m_db(db)
{
}

QString FixtureTree::errorText() const
{
    return m_error;
}

bool FixtureTree::write(QSqlDatabase db, const QString& text, QString* error)
{
    FixtureTree tree(db);
    const bool ok = tree.add(text);
    if (error)
        *error = tree.errorText();
    return ok;
}

// On entry *at is the index of the opening quote; on success it is the index just past the closing
// one, on failure it is left alone. For 'it''s' from 0 the result is it's and *at is 7.
bool FixtureTree::readQuoted(const QString& text, int* at, QString* out, QString* problem)
{
    // 'text', with '' for an apostrophe inside.
    int i = *at + 1;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                *out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            *at = i + 1;
            return true;
        }
        *out += text.at(i++);
    }
    *problem = QStringLiteral("a quote is not closed");
    return false;
}

// Splits on white space, and a token at its first =, so a=b=c is the key a with the value b=c. A
// word without = is a key alone, which the callers take for a flag, a kind, a table or a uid.
bool FixtureTree::tokenize(const QString& text, QList<Token>* tokens, QString* problem)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        Token token;
        QString* part = &token.key;
        while (i < n && !text.at(i).isSpace()) {
            const QChar c = text.at(i);
            // A quote opens only at the start of a key or value; later in a word, as in don't, it
            // is plain text. Once a key was quoted, a = after it no longer splits.
            if (c == QLatin1Char('\'') && part->isEmpty()) {
                token.quoted = true;
                if (!readQuoted(text, &i, part, problem))
                    return false;
            } else if (c == QLatin1Char('=') && !token.hasValue && !token.quoted) {
                token.hasValue = true;
                part = &token.value;
                ++i;
            } else {
                *part += c;
                ++i;
            }
        }
        tokens->append(token);
    }
    return true;
}

bool FixtureTree::splitName(const QString& rest, QString* name, QString* attributes, QString* problem)
{
    // A name runs to two spaces or the end of the line, or is quoted.
    if (rest.startsWith(QLatin1Char('\''))) {
        int at = 0;
        name->clear();
        if (!readQuoted(rest, &at, name, problem))
            return false;
        *attributes = rest.mid(at);
        if (!attributes->isEmpty() && !attributes->at(0).isSpace()) {
            *problem = QStringLiteral("a space belongs after the quoted name");
            return false;
        }
        return true;
    }
    const int gap = rest.indexOf(QStringLiteral("  "));
    *name = (gap < 0 ? rest : rest.left(gap)).trimmed();
    *attributes = gap < 0 ? QString() : rest.mid(gap);
    // Catches attributes set off by a single space: task Buy milk priority=3 would otherwise
    // become a task named "Buy milk priority=3" without a priority.
    for (const QString& word : name->split(QLatin1Char(' '))) {
        if (word.contains(QLatin1Char('='))) {
            *problem = QStringLiteral("attributes follow the name after two spaces (quote a name that holds \"=\")");
            return false;
        }
    }
    if (name->isEmpty()) {
        *problem = QStringLiteral("the name is missing");
        return false;
    }
    return true;
}

bool FixtureTree::applyAttribute(Row& row, const Token& token, QString* problem)
{
    const QString& table = row.table;
    if (!token.hasValue) {
        if (token.quoted) {
            *problem = QStringLiteral("\"%1\" is no attribute").arg(token.key);
            return false;
        }
        if (token.key == QLatin1String("completed") && table == QLatin1String("nuitems")) {
            row.set(QStringLiteral("completed_dt"), kCompleted);
        } else if (token.key == QLatin1String("deleted") && KySchema::isColumn(table, QStringLiteral("deleted_flag"))) {
            row.set(QStringLiteral("deleted_flag"), 1);
        } else if (token.key == QLatin1String("flagged") && KySchema::isColumn(table, QStringLiteral("flagged"))) {
            row.set(QStringLiteral("flagged"), 1);
        } else {
            *problem = QStringLiteral("unknown flag \"%1\" for %2").arg(token.key, table);
            return false;
        }
        return true;
    }
    const QString column = columnFor(table, token.key);
    if (!KySchema::isColumn(table, column)) {
        *problem = QStringLiteral("%1 has no column \"%2\" (columns: %3)")
                       .arg(table, column, KySchema::columnNames(table).join(QStringLiteral(", ")));
        return false;
    }
    const QString type = KySchema::sqliteColumnType(table, column);
    QVariant value;
    // Unquoted null is the NULL marker; 'null' in quotes goes on to the next branch as text. That
    // branch comes before the type checks, so '3' is bound as text even for an integer column.
    if (!token.quoted && token.value == QLatin1String("null")) {
        value = TestSql::nullText();
    } else if (token.quoted) {
        value = token.value.isNull() ? QStringLiteral("") : token.value;   // '' is empty text, not NULL
    } else if (type.startsWith(QLatin1String("integer"))) {
        bool ok = false;
        const int number = token.value.toInt(&ok);
        // Text that is no whole number, or one too large for an int such as 3000000000, is bound
        // as text rather than refused.
        value = ok ? QVariant(number) : QVariant(token.value);
    } else if (type.startsWith(QLatin1String("datetime"))) {
        value = storedDate(token.value);
    } else {
        value = token.value;
    }
    row.set(column, value);
    return true;
}

// Looks at both the uids written by earlier add() calls and those claimed so far in this one. The
// same uid in two tables is no clash, as the key holds the table and the uid, such as
// nuitems/Home.
bool FixtureTree::claimUid(const QString& table, const QString& uid, QSet<QString>& claimed, QString* problem) const
{
    const QString key = table + QLatin1Char('/') + uid;
    if (m_uids.value(table).contains(uid) || claimed.contains(key)) {
        *problem = QStringLiteral("uid \"%1\" is used twice in %2; give the row uid=").arg(uid, table);
        return false;
    }
    claimed.insert(key);
    return true;
}

bool FixtureTree::parseLine(const QString& line, QList<Node>& stack, QList<Row>& rows, QString* problem)
{
    int indent = 0;
    while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
        ++indent;
    if (indent < line.size() && line.at(indent) == QLatin1Char('\t')) {
        *problem = QStringLiteral("indent with spaces, not tabs");
        return false;
    }
    const QString body = line.mid(indent);
    const int space = body.indexOf(QLatin1Char(' '));
    const QString kind = space < 0 ? body : body.left(space);
    QString rest = space < 0 ? QString() : body.mid(space + 1);
    QString name;
    if (kind == QLatin1String("project") || kind == QLatin1String("task") || kind == QLatin1String("context")
        || kind == QLatin1String("link")) {
        QString attributes;
        if (!splitName(rest, &name, &attributes, problem))
            return false;
        rest = attributes;
    }
    QList<Token> tokens;
    if (!tokenize(rest, &tokens, problem))
        return false;
    // Closes the nodes that are not above this line. After lines at indents 0, 2 and 4, a line at
    // 2 drops the nodes at 4 and 2 and finds its parent at 0. A defaults line does this too,
    // though it appends no node.
    while (!stack.isEmpty() && stack.last().indent >= indent)
        stack.removeLast();
    // Points into the stack, so it must not be used after the append at the end, which may move
    // the nodes.
    const Node* parent = stack.isEmpty() ? nullptr : &stack.last();
    const QString parentKind = parent ? parent->kind : QString();

    if (kind == QLatin1String("defaults")) {
        if (tokens.isEmpty() || tableOf(tokens.first().key).isEmpty()) {
            *problem = QStringLiteral("defaults takes a kind: project, task, context or attachment");
            return false;
        }
        const QString of = tokens.takeFirst().key;
        // The tokens are tried on a throwaway row, so a wrong attribute is reported at the
        // defaults line and not at a later line that uses it.
        Row check{ tableOf(of), {}, {} };
        for (const Token& token : tokens) {
            if (!applyAttribute(check, token, problem))
                return false;
        }
        // Replaces the earlier defaults of the kind; defaults task with nothing after it clears
        // them.
        m_defaults[of] = tokens;
        return true;
    }

    Row row;
    Node node{ indent, kind, QString(), QVariant() };
    if (kind == QLatin1String("row")) {
        if (tokens.isEmpty() || !KySchema::isTable(tokens.first().key)) {
            *problem = QStringLiteral("row takes a table of the schema");
            return false;
        }
        row.table = tokens.takeFirst().key;
    } else if (kind == QLatin1String("link")) {
        // A matching parentKind also means that parent is not null, which the uses of parent->uid
        // below depend on.
        if (parentKind != QLatin1String("task") && parentKind != QLatin1String("project")) {
            *problem = QStringLiteral("a link belongs below a task or a project");
            return false;
        }
        const bool ofTask = parentKind == QLatin1String("task");
        row.table = ofTask ? QStringLiteral("nuitemcontext") : QStringLiteral("nuprojectcontext");
        // Links and attachments share the counter, so a first link and then an attachment become
        // link-1 and attachment-2. It counts up even when a uid= attribute replaces the result.
        row.set(QStringLiteral("uid"), QStringLiteral("link-%1").arg(++m_counter));
        row.set(ofTask ? QStringLiteral("itemuid") : QStringLiteral("projectuid"), parent->uid);
        row.set(QStringLiteral("contextuid"), name);
    } else if (kind == QLatin1String("attachment")) {
        if (parentKind != QLatin1String("task")) {
            *problem = QStringLiteral("an attachment belongs below a task");
            return false;
        }
        row.table = tableOf(kind);
        row.set(QStringLiteral("uid"), (!tokens.isEmpty() && !tokens.first().hasValue)
                                           ? tokens.takeFirst().key
                                           : QStringLiteral("attachment-%1").arg(++m_counter));
        row.set(QStringLiteral("itemuid"), parent->uid);
    } else if (!tableOf(kind).isEmpty()) {
        row.table = tableOf(kind);
        row.set(QStringLiteral("uid"), name);
        row.set(nameColumn(row.table), name);
        if (kind == QLatin1String("project")) {
            if (parent && parentKind != QLatin1String("project")) {
                *problem = QStringLiteral("a project belongs at the top or below a project");
                return false;
            }
            if (parent)
                row.set(QStringLiteral("super_uid"), parent->uid);
        } else if (kind == QLatin1String("context")) {
            if (parent && parentKind != QLatin1String("context")) {
                *problem = QStringLiteral("a context belongs at the top or below a context "
                                          "(a task or project names its contexts with link)");
                return false;
            }
            if (parent)
                row.set(QStringLiteral("super_uid"), parent->uid);
        } else if (kind == QLatin1String("task")) {
            if (parentKind == QLatin1String("project")) {
                row.set(QStringLiteral("nuprojects_uid"), parent->uid);
            } else if (parentKind == QLatin1String("task")) {
                // The project is taken over from the parent task, which may have it from its own
                // parent or from project=; without one the column is left unset here.
                if (parent->project.isValid())
                    row.set(QStringLiteral("nuprojects_uid"), parent->project);
                row.set(QStringLiteral("super_uid"), parent->uid);
            } else if (parent) {
                *problem = QStringLiteral("a task belongs at the top, below a project or below a task");
                return false;
            }
        }
    } else {
        *problem = QStringLiteral("unknown kind \"%1\" (project, task, context, link, attachment, row, defaults)")
                       .arg(kind);
        return false;
    }

    // Defaults go first and the line's own tokens last, so with defaults task priority=3 a line
    // with priority=1 gets 1. Both come after the values taken from the tree and can replace those
    // as well.
    for (const Token& token : m_defaults.value(kind) + tokens) {
        if (!applyAttribute(row, token, problem))
            return false;
    }
    // Read back after the attributes, so that the lines below refer to the final uid: with project
    // Home  uid=pH a task below it gets pH.
    node.uid = row.get(QStringLiteral("uid")).toString();
    node.project = row.get(QStringLiteral("nuprojects_uid"));
    stack.append(node);
    rows.append(row);
    return true;
}

bool FixtureTree::insert(const Row& row, QString* problem)
{
    QStringList marks;
    for (int i = 0; i < row.columns.size(); ++i)
        marks << QStringLiteral("?");
    // Table and columns were checked against the schema while parsing.
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(row.table, row.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!TestSql::exec(m_db, sql, row.values)) {
        *problem = QStringLiteral("the database refused: %1").arg(sql);
        return false;
    }
    return true;
}

bool FixtureTree::add(const QString& text)
{
    m_error.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<Node> stack;
    QList<Row> rows;
    QList<int> rowLines;
    const QHash<QString, QList<Token>> defaultsBefore = m_defaults;
    const int counterBefore = m_counter;
    QString problem;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const int before = rows.size();
        if (!parseLine(lines.at(i), stack, rows, &problem)) {
            // The line and the problem go in through one arg() call, so a %3 inside the fixture
            // line is not taken for a place to fill.
            m_error = QStringLiteral("fixture line %1 \"%2\": %3").arg(i + 1).arg(trimmed, problem);
            m_defaults = defaultsBefore;
            m_counter = counterBefore;
            return false;
        }
        // A defaults line adds no row, so an index is kept just for lines that did; rowLines.at(r)
        // is then the line of rows.at(r).
        if (rows.size() > before)
            rowLines << i;
    }

    // Checked before the transaction starts, so that a repeated uid is reported with its line.
    // Lines of the row kind are checked too when they go into one of these three tables.
    QSet<QString> claimed;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        if (row.table == QLatin1String("nuprojects") || row.table == QLatin1String("nuitems")
            || row.table == QLatin1String("nucontexts")) {
            if (!claimUid(row.table, row.get(QStringLiteral("uid")).toString(), claimed, &problem)) {
                m_error = QStringLiteral("fixture line %1 \"%2\": %3")
                              .arg(rowLines.at(r) + 1)
                              .arg(lines.at(rowLines.at(r)).trimmed(), problem);
                m_defaults = defaultsBefore;
                m_counter = counterBefore;
                return false;
            }
        }
    }

    const bool transaction = m_db.transaction();
    for (int r = 0; r < rows.size(); ++r) {
        if (!insert(rows.at(r), &problem)) {
            if (transaction)
                m_db.rollback();
            m_error = QStringLiteral("fixture line %1 \"%2\": %3")
                          .arg(rowLines.at(r) + 1)
                          .arg(lines.at(rowLines.at(r)).trimmed(), problem);
            m_defaults = defaultsBefore;
            m_counter = counterBefore;
            return false;
        }
    }
    if (transaction && !m_db.commit()) {
        m_error = QStringLiteral("fixture: the database refused to commit");
        m_db.rollback();
        return false;
    }
    // Done after the commit, so that uids of a failed add() are not remembered. The key is split
    // at its first slash, since a uid may hold slashes itself.
    for (const QString& key : claimed) {
        const int slash = key.indexOf(QLatin1Char('/'));
        m_uids[key.left(slash)].insert(key.mid(slash + 1));
    }
    return true;
}
