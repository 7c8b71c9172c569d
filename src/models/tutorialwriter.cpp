#include "tutorialwriter.h"

namespace {
const QString kInsert = QStringLiteral("INSERT");
} // namespace

TutorialWriter::TutorialWriter(const KySqlRunner& runner)
    : m_runner(runner)
{
}

bool TutorialWriter::hasEntries() const
{
    bool ok = false;
    const QVariant count = m_runner.value(QStringLiteral("select count(*) from nuprojects where uid like ?"),
                                          { QStringLiteral("DEMOPROJECT%") }, &ok);
    return ok && count.toInt() > 0;
}

bool TutorialWriter::addProject(const QString& uid, const QString& name, int flagged)
{
    return m_runner.writeUnlogged(QStringLiteral("insert into nuprojects (uid, name, flagged) values (?, ?, ?)"),
                                  { uid, name, flagged }, kInsert, QStringLiteral("nuprojects"), uid);
}

bool TutorialWriter::addContext(const QString& uid, const QVariant& parentUid, const QString& subject)
{
    return m_runner.writeUnlogged(QStringLiteral("insert into nucontexts (uid, super_uid, subject) values (?, ?, ?)"),
                                  { uid, parentUid, subject }, kInsert, QStringLiteral("nucontexts"), uid);
}

bool TutorialWriter::addTask(const Task& task)
{
    return m_runner.writeUnlogged(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, priority, flagged, "
                                                 "location, url, comment, task_type, created_dt, super_uid) "
                                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  { task.uid, task.project, task.name, task.priority, task.flagged, task.location,
                                    task.url, task.comment, task.taskType, task.created, task.parent },
                                  kInsert, QStringLiteral("nuitems"), task.uid);
}

bool TutorialWriter::addLink(const QString& uid, const QString& taskUid, const QString& contextUid)
{
    return m_runner.writeUnlogged(
        QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"),
        { uid, taskUid, contextUid, QString(QLatin1String("")) }, kInsert, QStringLiteral("nuitemcontext"), uid);
}

bool TutorialWriter::addAttachment(const QString& uid, const QString& taskUid, const QString& link,
                                   const QString& type)
{
    return m_runner.writeUnlogged(
        QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)"),
        { uid, taskUid, link, type }, kInsert, QStringLiteral("nuattachments"), uid);
}
