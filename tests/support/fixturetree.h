#ifndef FIXTURETREE_H
#define FIXTURETREE_H

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QtTest/QtTest>

// Writes a tree of projects, contexts and tasks, described as indented text,
// into a test database with bound values, in the order of the lines.
//
//     project Home  uid=pH task_priority=3
//       task Buy milk  priority=3 review=2026-01-05 flagged
//         task Find shop  completed
//         link cPhone  role=R
//       link cPhone
//     context Phone  uid=cPhone
//       context Desk  deleted
//
// A line is a kind, a name and attributes. The name runs to two spaces or the
// end of the line ('quote it' when it holds two spaces or starts with a quote).
//   project NAME     nuprojects; below a project: its sub-project
//   task NAME        nuitems; below a project: in it; below a task: its sub-task,
//                    in the same project
//   context NAME     nucontexts; below a context: its sub-context
//   link CONTEXT     a context link (by context uid) of the task or project above
//   attachment [UID] an nuattachments row of the task above
//   row TABLE        any one row, every value an attribute (col=value ...)
//   defaults KIND    attributes every later line of that kind starts with
//   # ...            a comment
// Project, task and context uids default to the name; link and attachment uids
// to link-N and attachment-N. Attributes are column names of the row's table or
// these short forms:
//   parent=UID (super_uid)   project=UID (nuprojects_uid)   level=N (protectionlevel)
//   review= start= end= completed= (the *_dt columns)   role= (link type)   type= (attachment att_type)
//   completed (completed_dt 2026-01-01 10:00:00 +0000)   deleted (deleted_flag 1)
//   flagged (flagged 1)
// Values: null is NULL; 'quoted' is text as written ('' for an apostrophe, so
// '' alone is the empty text; an apostrophe inside a word needs no quotes); an unquoted whole number goes to an integer
// column as a number; a date column takes 2026-01-05, 2026-01-05T09:30 or
// 2026-01-05T09:30:15 as that time in UTC ("... +0000"), other text as it is.
// Keep double quotes out of a fixture written as a raw string literal in a
// Q_OBJECT test: moc reads them as the end of the literal.
class FixtureTree
{
public:
    explicit FixtureTree(QSqlDatabase db);

    // Writes the tree in one transaction; on a fault nothing is written and
    // errorText() names the line. May be called again for more rows; uids
    // already written stay known.
    bool add(const QString& text);
    QString errorText() const;

    // One shot: FixtureTree(db).add(text), the fault into *error.
    static bool write(QSqlDatabase db, const QString& text, QString* error);

private:
    struct Token
    {
        QString key;     // the name, or the part before '='
        QString value;   // after '='
        bool hasValue = false;
        bool quoted = false;
    };
    struct Row
    {
        QString table;
        QStringList columns;
        QVariantList values;
        void set(const QString& column, const QVariant& value);
        QVariant get(const QString& column) const;
    };
    struct Node
    {
        int indent;
        QString kind;
        QString uid;
        QVariant project;   // tasks: their project uid
    };

    static bool readQuoted(const QString& text, int* at, QString* out, QString* problem);
    static bool splitName(const QString& rest, QString* name, QString* attributes, QString* problem);
    static bool tokenize(const QString& text, QList<Token>* tokens, QString* problem);
    bool parseLine(const QString& line, QList<Node>& stack, QList<Row>& rows, QString* problem);
    static bool applyAttribute(Row& row, const Token& token, QString* problem);
    bool claimUid(const QString& table, const QString& uid, QSet<QString>& claimed, QString* problem) const;
    bool insert(const Row& row, QString* problem);

    QSqlDatabase m_db;
    QString m_error;
    QHash<QString, QList<Token>> m_defaults;
    QHash<QString, QSet<QString>> m_uids;
    int m_counter = 0;
};

// Writes the tree or stops the test with the fault. (Hidden from moc, which
// cannot read a raw string literal as a macro argument.)
#ifndef Q_MOC_RUN
#define MERIVON_FIXTURE(db, text)                                                      \
    do {                                                                                \
        QString fixtureError_;                                                          \
        const bool fixtureWritten_ = FixtureTree::write((db), (text), &fixtureError_);  \
        QVERIFY2(fixtureWritten_, qPrintable(fixtureError_));                           \
    } while (false)
#endif

#endif // FIXTURETREE_H
