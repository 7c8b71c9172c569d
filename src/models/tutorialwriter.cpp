/*
 * Each add method binds the values of one row to a fixed insert statement and hands it to the
 * private insert, which runs it and keeps the database's error text on failure. The methods here
 * begin no transaction and look for no earlier row, so a caller that wants all rows or none asks
 * hasEntries() first and makes its calls inside transaction().
 */
#include "tutorialwriter.h"

#include "storage/kydbhelper.h"

bool TutorialWriter::hasEntries() const
{
    // One project whose uid begins with DEMOPROJECT is enough; contexts, tasks and links are not
    // looked at.
    const QVariant count = KyDBHelper::getValueFromSQL(QStringLiteral("select count(*) from nuprojects where uid like ?"),
                                                       { QStringLiteral("DEMOPROJECT%") });
    return count.isValid() && count.toInt() > 0;
}

bool TutorialWriter::insert(const QString& sql, const QVariantList& values, const QString& tableName,
                            const QString& uid)
{
    if (KyDBHelper::runSQLNoLog(sql, values, QStringLiteral("INSERT"), tableName, uid))
        return true;
    // Kept at once, as lastErrorText() prefers this text to the runner's. A later success does not
    // clear it.
    m_errorText = KyDBHelper::lastErrorText();
    return false;
}

bool TutorialWriter::addProject(const QString& uid, const QString& name, int flagged)
{
    return insert(QStringLiteral("insert into nuprojects (uid, name, flagged) values (?, ?, ?)"), { uid, name, flagged },
                  QStringLiteral("nuprojects"), uid);
}

bool TutorialWriter::addContext(const QString& uid, const QVariant& parentUid, const QString& subject)
{
    return insert(QStringLiteral("insert into nucontexts (uid, super_uid, subject) values (?, ?, ?)"),
                  { uid, parentUid, subject }, QStringLiteral("nucontexts"), uid);
}

bool TutorialWriter::addTask(const Task& task)
{
    // The placeholders are filled by position, so the value list must keep the order of the
    // columns; the parent comes last, for super_uid.
    return insert(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, priority, flagged, "
                                 "location, url, comment, task_type, created_dt, super_uid) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  { task.uid, task.project, task.name, task.priority, task.flagged, task.location, task.url,
                    task.comment, task.taskType, task.created, task.parent },
                  QStringLiteral("nuitems"), task.uid);
}

bool TutorialWriter::addLink(const QString& uid, const QString& taskUid, const QString& contextUid)
{
    return insert(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"),
                  { uid, taskUid, contextUid, QString(QLatin1String("")) }, QStringLiteral("nuitemcontext"), uid);
}

bool TutorialWriter::addAttachment(const QString& uid, const QString& taskUid, const QString& link,
                                   const QString& type)
{
    return insert(QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)"),
                  { uid, taskUid, link, type }, QStringLiteral("nuattachments"), uid);
}
