/*
 * Turns the records of an import into single INSERT statements with bound values. The public
 * methods differ in their SQL and value lists and share insert(), which makes the uid, runs the
 * statement with its log entry and keeps the error text on failure. Rows refer to each other by
 * uid, so a parent, project or context has to be added before whatever names it. Check each answer
 * before passing it on as a parent: an empty uid would become NULL and store the row without one.
 */
#include "importwriter.h"

#include "storage/kydbhelper.h"

namespace {

// A null QVariant that still has the string type is bound as SQL NULL, which keeps a missing
// parent or date distinct from an empty text.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

QString ImportWriter::insert(const QString& sql, QVariantList values, const QString& tableName)
{
    const QString uid = m_runner.newUniqueUid(tableName);
    // The uid fills the first placeholder, so each statement must name uid as its first column and
    // its value list must leave it out: addProject() passes two values for three placeholders.
    values.prepend(uid);
    if (!KyDBHelper::runSQLWithLog(sql, values, QStringLiteral("INSERT"), tableName, uid)) {
        m_errorText = KyDBHelper::lastErrorText();
        return QString();
    }
    return uid;
}

QString ImportWriter::addProject(const QString& name, const QString& parentUid)
{
    return insert(QStringLiteral("insert into nuprojects (uid, name, super_uid) values (?, ?, ?)"),
                  { name, textOrNull(parentUid) }, QStringLiteral("nuprojects"));
}

QString ImportWriter::addContext(const QString& subject, const QString& parentUid)
{
    return insert(QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)"),
                  { subject, textOrNull(parentUid) }, QStringLiteral("nucontexts"));
}

QString ImportWriter::addTask(const Task& task)
{
    // Eleven values follow the uid in column order, with task_type fixed at 0. Project, name and
    // created are bound as they come, so an empty one stays an empty text.
    return insert(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, task_type, created_dt, "
                                 "super_uid, start_dt, end_dt, completed_dt, flagged, comment, duration) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  { task.project, task.name, 0, task.created, textOrNull(task.parent), textOrNull(task.start),
                    textOrNull(task.due), textOrNull(task.completed), task.flagged ? 1 : 0, textOrNull(task.note),
                    textOrNull(task.duration) },
                  QStringLiteral("nuitems"));
}

QString ImportWriter::addAddressCard(const AddressCard& card, const QString& parentContextUid)
{
    // The card's name is bound twice, as subject and as adr_acronym. Of these values only the
    // parent turns into NULL when empty.
    return insert(QStringLiteral("insert into nucontexts (uid, subject, adr_acronym, adr_email, adr_phone, "
                                 "adr_company, location_street, location_city, location_zip, "
                                 "location_country, super_uid) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  { card.name, card.name, card.email, card.phone, card.organisation, card.street, card.city,
                    card.postalCode, card.country, textOrNull(parentContextUid) },
                  QStringLiteral("nucontexts"));
}

bool ImportWriter::linkContext(const QString& taskUid, const QString& contextUid)
{
    // The link row gets a uid too, but callers learn only whether it was stored.
    return !insert(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid) values (?, ?, ?)"),
                   { taskUid, contextUid }, QStringLiteral("nuitemcontext"))
                .isEmpty();
}
