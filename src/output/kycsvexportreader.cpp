/*
 * One pass over the text checks the header, then gathers the distinct project and context names
 * and turns action records into tasks. A table from outline number to task index links each task
 * to a parent read before it. Every call of read() starts from empty lists, so one reader can be
 * used again.
 */
#include "output/kycsvexportreader.h"

#include "output/kycsvrecordreader.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

const QStringList& KyCsvExportReader::headerNames()
{
    static const QStringList names = { QStringLiteral("Task ID"), QStringLiteral("Type"), QStringLiteral("Task"),
                                       QStringLiteral("Project"), QStringLiteral("Context") };
    return names;
}

bool KyCsvExportReader::read(const QString& input)
{
    m_error.clear();
    m_projects.clear();
    m_contexts.clear();
    m_tasks.clear();
    m_records = 0;

    QString text = input;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    qsizetype position = 0;
    const QStringList header = KyCsvRecordReader::readRecord(text, &position);
    // All eleven fields must be there, but only the first five names are compared, exactly and
    // with case; the other six may have any name.
    if (header.size() != FieldCount || header.mid(0, headerNames().size()) != headerNames()) {
        m_error = QCoreApplication::translate("KyCsvExportReader",
                                              "The file does not begin with the header of the eleven-column "
                                              "export: %1, followed by six more columns.")
                      .arg(headerNames().join(QStringLiteral(", ")));
        return false;
    }

    QSet<QString> projects;
    QSet<QString> contexts;
    // The task made from the latest record of each outline number; -1 when that
    // record made none.
    QHash<QString, int> taskOfId;
    while (position < text.size()) {
        const QStringList fields = KyCsvRecordReader::readRecord(text, &position);
        if (fields.size() == 1 && fields.first().isEmpty())
            continue;   // a blank line
        ++m_records;

        // value() gives empty text for a field that a short record lacks. Both names are collected
        // before the type is checked, so a record that makes no task still adds its project and
        // context.
        const QString project = fields.value(3);
        const QString context = fields.value(4);
        if (!project.isEmpty() && !projects.contains(project)) {
            projects.insert(project);
            m_projects << project;
        }
        if (!context.isEmpty() && !contexts.contains(context)) {
            contexts.insert(context);
            m_contexts << context;
        }

        const QString id = fields.value(0);
        // The -1 also replaces an earlier task of the same number, so later sub-tasks do not
        // attach to it.
        if (fields.size() < 2 || fields.at(1).toUpper() != QLatin1String("ACTION")) {
            taskOfId.insert(id, -1);
            continue;
        }

        Task task;
        task.id = id;
        task.name = fields.value(2);
        task.project = project;
        task.context = context;
        task.start = fields.value(5).trimmed();
        task.due = fields.value(6).trimmed();
        task.completed = fields.value(7).trimmed();
        task.duration = fields.value(8).trimmed();
        bool isNumber = false;
        const double flag = fields.value(9).trimmed().toDouble(&isNumber);
        // "1" sets the flag; "0", an empty field and text that is no number leave it off.
        task.flagged = isNumber && flag > 0;
        task.note = fields.value(10);
        // For 2.1.3 the parent is looked up as 2.1; a number without a dot has none.
        const qsizetype dot = id.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            task.parent = taskOfId.value(id.left(dot), -1);
        // The size before the append is the index this task is about to get.
        taskOfId.insert(id, int(m_tasks.size()));
        m_tasks << task;
    }
    return true;
}
