#ifndef IMPORTWRITER_H
#define IMPORTWRITER_H

#include "storage/kysqlrunner.h"

#include <QString>

#include <functional>

// The rows an import adds on the MASTER connection: projects, contexts (also from
// address cards), tasks and their context links, each with its change-log row. Run
// them inside transaction() so that an import is stored whole or not at all.
class ImportWriter
{
public:
    struct Task
    {
        QString project;
        QString name;
        QString created;
        QString parent;
        QString start;
        QString due;
        QString completed;
        QString note;
        QString duration;
        bool flagged = false;
    };
    struct AddressCard
    {
        QString name;
        QString email;
        QString phone;
        QString organisation;
        QString street;
        QString city;
        QString postalCode;
        QString country;
    };

    ImportWriter() = default;

    bool transaction(const std::function<bool()>& work) { return m_runner.transaction(work); }
    QString lastErrorText() const { return m_errorText.isEmpty() ? m_runner.lastErrorText() : m_errorText; }

    // Each adds one row and answers its new uid, or an empty text when the database refused it.
    QString addProject(const QString& name, const QString& parentUid = QString());
    QString addContext(const QString& subject, const QString& parentUid = QString());
    QString addTask(const Task& task);
    QString addAddressCard(const AddressCard& card, const QString& parentContextUid);
    bool linkContext(const QString& taskUid, const QString& contextUid);

private:
    // The statement and its change-log row; the new uid, or empty when refused.
    QString insert(const QString& sql, QVariantList values, const QString& tableName);

    KySqlRunner m_runner;
    QString m_errorText;
};

#endif // IMPORTWRITER_H
