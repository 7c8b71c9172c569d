#include "tutorialwriter.h"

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
    return m_runner.run(QStringLiteral("insert into nuprojects (uid, name, flagged) values (?, ?, ?)"),
                        { uid, name, flagged });
}

bool TutorialWriter::addContext(const QString& uid, const QVariant& parentUid, const QString& subject)
{
    return m_runner.run(QStringLiteral("insert into nucontexts (uid, super_uid, subject) values (?, ?, ?)"),
                        { uid, parentUid, subject });
}

bool TutorialWriter::addTask(const Task& task)
{
    return m_runner.run(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, priority, flagged, "
                                       "location, url, comment, task_type, created_dt, super_uid) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        { task.uid, task.project, task.name, task.priority, task.flagged, task.location, task.url,
                          task.comment, task.taskType, task.created, task.parent });
}

bool TutorialWriter::addLink(const QString& uid, const QString& taskUid, const QString& contextUid)
{
    return m_runner.run(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"),
                        { uid, taskUid, contextUid, QString(QLatin1String("")) });
}

bool TutorialWriter::addAttachment(const QString& uid, const QString& taskUid, const QString& link,
                                   const QString& type)
{
    return m_runner.run(QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)"),
                        { uid, taskUid, link, type });
}
