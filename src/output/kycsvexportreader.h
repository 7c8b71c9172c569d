#ifndef KYCSVEXPORTREADER_H
#define KYCSVEXPORTREADER_H

#include <QList>
#include <QString>
#include <QStringList>

// Reads the eleven-column comma-separated export of another task manager
// (OmniFocus): a header whose first five names are "Task ID", "Type", "Task",
// "Project" and "Context", then one record per project or action. Only action
// records become tasks; their outline numbers (2.1.3) nest them.
//
// Nothing here touches the database: the importer writes what it reads.
class KyCsvExportReader
{
public:
    struct Task
    {
        QString id;          // outline number
        QString name;
        QString project;     // empty: the import's root project
        QString context;     // empty: no context link
        QString start;       // dates and duration as written in the file
        QString due;
        QString completed;
        QString duration;
        bool flagged = false;
        QString note;        // as written
        int parent = -1;     // index into tasks(), -1 for none
    };

    // The header names that identify the export, and how many fields it has.
    static const QStringList& headerNames();
    static constexpr int FieldCount = 11;

    // False when the text does not begin with the export's header; errorText()
    // then says what was expected.
    bool read(const QString& text);
    QString errorText() const { return m_error; }

    // Distinct non-empty names in the order of their first appearance.
    const QStringList& projectNames() const { return m_projects; }
    const QStringList& contextNames() const { return m_contexts; }
    // Tasks in file order; a parent always comes before its sub-tasks.
    const QList<Task>& tasks() const { return m_tasks; }
    // Records after the header, blank lines not counted.
    int recordCount() const { return m_records; }

private:
    QString m_error;
    QStringList m_projects;
    QStringList m_contexts;
    QList<Task> m_tasks;
    int m_records = 0;
};

#endif // KYCSVEXPORTREADER_H
