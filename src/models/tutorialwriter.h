#ifndef TUTORIALWRITER_H
#define TUTORIALWRITER_H

#include "storage/kysqlrunner.h"

#include <QString>
#include <QVariant>

#include <functional>

// The rows of the tutorial on the MASTER connection: fixed uids, written once per
// database and without change-log rows (sync partners make their own), announced
// to the views like any other write.
class TutorialWriter
{
public:
    struct Task
    {
        QString uid;
        QString project;
        QString name;
        int priority = 0;
        int flagged = 0;
        QVariant location;
        QVariant url;
        QString comment;
        QVariant taskType;
        QVariant created;
        QVariant parent;
    };

    TutorialWriter() = default;

    bool transaction(const std::function<bool()>& work) { return m_runner.transaction(work); }
    QString lastErrorText() const { return m_errorText.isEmpty() ? m_runner.lastErrorText() : m_errorText; }

    // Whether the tutorial's projects are in the database (false also when the read failed).
    bool hasEntries() const;
    bool addProject(const QString& uid, const QString& name, int flagged);
    bool addContext(const QString& uid, const QVariant& parentUid, const QString& subject);
    bool addTask(const Task& task);
    bool addLink(const QString& uid, const QString& taskUid, const QString& contextUid);
    bool addAttachment(const QString& uid, const QString& taskUid, const QString& link, const QString& type);

private:
    bool insert(const QString& sql, const QVariantList& values, const QString& tableName, const QString& uid);

    KySqlRunner m_runner;
    QString m_errorText;
};

#endif // TUTORIALWRITER_H
