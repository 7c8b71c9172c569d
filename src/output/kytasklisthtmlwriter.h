#ifndef KYTASKLISTHTMLWRITER_H
#define KYTASKLISTHTMLWRITER_H

#include <QCoreApplication>
#include <QModelIndex>
#include <QString>

#include <functional>

class QAbstractItemModel;

// The shown task list as an HTML table, one row per task (sub-tasks right after
// their parent), in a document that declares its encoding. Every text taken from
// a task or a list is escaped, so a title reads as text, never as markup.
class KyTaskListHtmlWriter
{
    Q_DECLARE_TR_FUNCTIONS(KyTaskListHtmlWriter)
public:
    // A model with the task list's columns (ActionModel's column order).
    explicit KyTaskListHtmlWriter(const QAbstractItemModel* model);

    // The rows of the task at `index` and of its sub-tasks; the depth changes nothing.
    QString composeRows(const QModelIndex& index, int depth) const;
    // The rows of one top-level task at a depth, with its sub-tasks.
    using TaskRows = std::function<QString(const QModelIndex& index, int depth)>;
    // The table: the header row, then every top-level task with its sub-tasks
    // (taskRows of each, composeRows when none is given).
    QString composeTable(const TaskRows& taskRows = {}) const;
    // The whole document, `title` as its title.
    QString composeDocument(const QString& title, const TaskRows& taskRows = {}) const;

    // Writes `text` as UTF-8 to `path`, replacing the file only once every byte is
    // written; on failure the old file stays and *errorText says why.
    static bool writeFile(const QString& path, const QString& text, QString* errorText);

    // The maker's page named in the footers of exported lists and mails.
    static QString makerPage();

private:
    QString cell(const QModelIndex& index, int column) const;

    const QAbstractItemModel* m_model;
};

#endif // KYTASKLISTHTMLWRITER_H
