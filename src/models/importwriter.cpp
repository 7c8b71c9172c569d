#include "importwriter.h"

namespace {

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

ImportWriter::ImportWriter(const KySqlRunner& runner)
    : m_runner(runner)
{
}

QString ImportWriter::addProject(const QString& name, const QString& parentUid)
{
    const QString uid = m_runner.newUniqueUid(QStringLiteral("nuprojects"));
    const bool written = m_runner.write(QStringLiteral("insert into nuprojects (uid, name, super_uid) values (?, ?, ?)"),
                                        { uid, name, textOrNull(parentUid) }, QStringLiteral("INSERT"),
                                        QStringLiteral("nuprojects"), uid);
    return written ? uid : QString();
}

QString ImportWriter::addContext(const QString& subject, const QString& parentUid)
{
    const QString uid = m_runner.newUniqueUid(QStringLiteral("nucontexts"));
    const bool written = m_runner.write(QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)"),
                                        { uid, subject, textOrNull(parentUid) }, QStringLiteral("INSERT"),
                                        QStringLiteral("nucontexts"), uid);
    return written ? uid : QString();
}

QString ImportWriter::addTask(const Task& task)
{
    const QString uid = m_runner.newUniqueUid(QStringLiteral("nuitems"));
    const bool written = m_runner.write(
        QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, task_type, created_dt, "
                       "super_uid, start_dt, end_dt, completed_dt, flagged, comment, duration) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { uid, task.project, task.name, 0, task.created, textOrNull(task.parent), textOrNull(task.start),
          textOrNull(task.due), textOrNull(task.completed), task.flagged ? 1 : 0, textOrNull(task.note),
          textOrNull(task.duration) },
        QStringLiteral("INSERT"), QStringLiteral("nuitems"), uid);
    return written ? uid : QString();
}

QString ImportWriter::addAddressCard(const AddressCard& card, const QString& parentContextUid)
{
    const QString uid = m_runner.newUniqueUid(QStringLiteral("nucontexts"));
    const bool written = m_runner.write(
        QStringLiteral("insert into nucontexts (uid, subject, adr_acronym, adr_email, adr_phone, "
                       "adr_company, location_street, location_city, location_zip, "
                       "location_country, super_uid) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { uid, card.name, card.name, card.email, card.phone, card.organisation, card.street, card.city,
          card.postalCode, card.country, textOrNull(parentContextUid) },
        QStringLiteral("INSERT"), QStringLiteral("nucontexts"), uid);
    return written ? uid : QString();
}

bool ImportWriter::linkContext(const QString& taskUid, const QString& contextUid)
{
    const QString link = m_runner.newUniqueUid(QStringLiteral("nuitemcontext"));
    return m_runner.write(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid) values (?, ?, ?)"),
                          { link, taskUid, contextUid }, QStringLiteral("INSERT"), QStringLiteral("nuitemcontext"),
                          link);
}
