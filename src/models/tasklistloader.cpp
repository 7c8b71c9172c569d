#include "models/tasklistloader.h"

#include "models/actionmodel.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
#include "models/taskling.h"
#include "models/tasktreebuilder.h"
#include "storage/kydebug.h"
#include "storage/kyrepeatwindow.h"
#include "storage/kysqlinlist.h"
#include "storage/kysqlrunner.h"

#include <QSet>

namespace {

// Texts that many rows repeat (the project uid, the parent uid) are shared rather than
// held once per row: the previous row's text is kept and handed on when equal.
class SharedTexts
{
public:
    void share(Taskling* node, int column)
    {
        QString& last = m_last[column == ActionModel::ColProjectUid ? 0 : 1];
        const QString text = node->text(column);
        if (text.isNull())
            return;
        if (text == last)
            node->setText(column, last);
        else
            last = text;
    }

private:
    QString m_last[2];
};

Taskling* readNode(const KySqlRows& rows, Taskling* parent, SharedTexts* shared)
{
    auto* node = new Taskling(ActionModel::TaskColumnCount, parent);
    for (int column = 0; column < ActionModel::TaskColumnCount; ++column)
        node->setFromDatabase(column, rows.value(TaskListComposer::statementPosition(column)));
    if (shared) {
        shared->share(node, ActionModel::ColProjectUid);
        shared->share(node, ActionModel::ColSuperUid);
    }
    return node;
}

void traceFailure(const KySqlRows& rows)
{
    if (!rows.ok())
        kyDebug() << QVariant(rows.errorText());
}

} // namespace

TaskListLoader::TaskListLoader(const QSqlDatabase& db)
    : m_db(db)
{
}

void TaskListLoader::noteFailure(const KySqlRows& rows) const
{
    if (!rows.ok() && m_failureText.isEmpty())
        m_failureText = rows.errorText();
}

bool TaskListLoader::nestsSubtasks(const TaskListParams& params)
{
    // Only a list that files tasks under its id holds the whole of their trees.
    return params.searchText.isEmpty() && params.kind == TaskListParams::ProjectList
        && TaskListKind::of(params.listUID).filesTasks && params.structure == TaskListParams::Tree;
}

QList<QVariant> TaskListLoader::valuesFromRow(const KySqlRows& rows)
{
    QList<QVariant> values;
    values.reserve(ActionModel::TaskColumnCount);
    for (int column = 0; column < ActionModel::TaskColumnCount; ++column) {
        const QVariant value = rows.value(TaskListComposer::statementPosition(column));
        if (value.isNull())
            values << QVariant(QMetaType::fromType<QString>());
        else
            values << value.toString();
    }
    return values;
}

Taskling* TaskListLoader::nodeFromRow(const KySqlRows& rows, Taskling* parent)
{
    return readNode(rows, parent, nullptr);
}

QList<QVariant> TaskListLoader::readTask(const QString& uid) const
{
    QList<QVariant> values;
    if (uid.isEmpty())
        return values;
    KySqlRows rows = KySqlRunner(m_db).select(
        QStringLiteral("select ") + TaskListComposer::rowSelectList() + QStringLiteral(" from nuitems where uid=?"),
        { uid });
    traceFailure(rows);
    if (!rows.next())
        return values;
    for (int column = 0; column < ActionModel::TaskColumnCount; ++column)
        values << rows.value(TaskListComposer::statementPosition(column));
    return values;
}

void TaskListLoader::load(const TaskListParams& params, Taskling* parentNode,
                          Taskling* treeRoot) const
{
    if (nestsSubtasks(params))
        loadTree(params, parentNode);
    else
        loadRows(params, parentNode);
    if (TaskListKind::of(params.listUID).byReviewDate && params.windowStart.isValid())
        addRepeatingTasks(params, parentNode, treeRoot ? treeRoot : parentNode);
}

void TaskListLoader::loadRows(const TaskListParams& params, Taskling* parentNode) const
{
    KySqlRunner runner(m_db);
    const TaskListStatement st = TaskListComposer::listStatement(params);
    if (st.isEmpty())
        return;
    KySqlRows rows = runner.select(st.sql, st.values);
    traceFailure(rows);
    const bool search = !params.searchText.isEmpty();
    SharedTexts shared;
    while (rows.next()) {
        if (search && !searchMatchesRow(rows, params.searchText))
            continue;
        parentNode->appendChild(readNode(rows, parentNode, &shared));
    }
    noteFailure(rows);
}

// One statement reads the whole project; the nesting is made from the parent links.
void TaskListLoader::loadTree(const TaskListParams& params, Taskling* parentNode) const
{
    KySqlRunner runner(m_db);
    TaskListParams flat = params;
    flat.structure = TaskListParams::Flat;
    flat.parentUID.clear();
    const TaskListStatement st = TaskListComposer::listStatement(flat);
    KySqlRows rows = runner.select(st.sql, st.values);
    traceFailure(rows);

    QList<Taskling*> nodes;
    QStringList uids;
    QStringList parentUids;
    SharedTexts shared;
    while (rows.next()) {
        Taskling* node = readNode(rows, nullptr, &shared);
        nodes << node;
        uids << node->text(ActionModel::ColUid);
        parentUids << node->text(ActionModel::ColSuperUid);
    }
    noteFailure(rows);
    rows = KySqlRows();

    const auto lookup = [this, &runner](const QStringList& wanted) {
        QHash<QString, QString> links;
        KySqlInList(runner, TaskListComposer::parentLinksSql()).select(wanted, [&](KySqlRows& found) {
            traceFailure(found);
            while (found.next())
                links.insert(found.value(0).toString(), found.value(1).toString());
            noteFailure(found);
            return true;
        });
        return links;
    };
    const QList<int> placement = TaskTreeBuilder::place(uids, parentUids, params.parentUID, lookup);

    for (int row = 0; row < nodes.size(); ++row) {
        Taskling* node = nodes.at(row);
        const int under = placement.at(row);
        if (under == TaskTreeBuilder::Hidden) {
            delete node;
            nodes[row] = nullptr;
            continue;
        }
        Taskling* parent = under == TaskTreeBuilder::Top ? parentNode : nodes.at(under);
        parent->appendChild(node);
        if (under != TaskTreeBuilder::Top) {
            // The parent's uid text serves as the child's parent link.
            const QString parentUid = parent->text(ActionModel::ColUid);
            if (parentUid == parentUids.at(row))
                node->setText(ActionModel::ColSuperUid, parentUid);
        }
    }
}

bool TaskListLoader::searchMatchesRow(const KySqlRows& rows, const QString& searchText)
{
    for (int position : TaskListComposer::searchPositions()) {
        if (rows.value(position).toString().contains(searchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool TaskListLoader::repeatOccursInWindow(const KySqlRows& rows, KyRepeatWindow& window)
{
    auto text = [&rows](int column) {
        return rows.value(TaskListComposer::statementPosition(column)).toString();
    };
    return window.occurs(text(ActionModel::ColStartDt), text(ActionModel::ColEndDt), text(ActionModel::ColRepeat));
}

void TaskListLoader::addRepeatingTasks(const TaskListParams& params, Taskling* parentNode,
                                       Taskling* treeRoot) const
{
    const TaskListStatement st = TaskListComposer::repeatStatement(
        params.windowStart, params.windowEnd, params.completedFilter, params.protectionLevel,
        params.sortOrder);
    kyDebug() << QVariant(st.sql);
    KySqlRunner runner(m_db);
    KySqlRows rows = runner.select(st.sql, st.values);
    traceFailure(rows);
    noteFailure(rows);
    if (!rows.ok())
        return;
    // Every uid already in the tree, so that no task is listed twice.
    QSet<QString> listed;
    QList<Taskling*> stack{treeRoot};
    while (!stack.isEmpty()) {
        Taskling* node = stack.takeLast();
        for (int i = 0; i < node->childCount(); ++i) {
            listed.insert(node->child(i)->text(ActionModel::ColUid));
            stack.append(node->child(i));
        }
    }
    KyRepeatWindow window(params.windowStart, params.windowLastInstant());
    while (rows.next()) {
        const QString uid = rows.value(TaskListComposer::statementPosition(ActionModel::ColUid)).toString();
        if (listed.contains(uid) || !repeatOccursInWindow(rows, window))
            continue;
        listed.insert(uid);
        parentNode->appendChild(readNode(rows, parentNode, nullptr));
    }
    noteFailure(rows);
}

int TaskListLoader::count(const TaskListParams& params) const
{
    TaskListParams counted = params;
    counted.completedFilter = TaskListParams::OpenTasks;
    counted.structure = TaskListParams::Tree;
    counted.projectScope.clear();
    counted.contextScope.clear();

    const bool repeats = TaskListKind::of(counted.listUID).byReviewDate && counted.windowStart.isValid();
    KySqlRunner runner(m_db);
    int count = 0;
    QSet<QString> searchMatches;
    if (counted.searchText.isEmpty()) {
        const TaskListStatement st = TaskListComposer::listStatement(counted, true);
        if (!st.isEmpty()) {
            KySqlRows rows = runner.select(st.sql, st.values);
            traceFailure(rows);
            while (rows.next())
                count = rows.value(0).toInt();
        }
    } else {
        // The search decides case-insensitively in the program, so count the matching rows.
        const TaskListStatement st = TaskListComposer::listStatement(counted, false);
        KySqlRows rows = runner.select(st.sql, st.values);
        traceFailure(rows);
        while (rows.next()) {
            if (!searchMatchesRow(rows, counted.searchText))
                continue;
            ++count;
            if (repeats)
                searchMatches.insert(rows.value(TaskListComposer::statementPosition(ActionModel::ColUid)).toString());
        }
    }
    if (!repeats)
        return count;

    const TaskListStatement st = TaskListComposer::repeatSeriesStatement(counted.windowStart, counted.windowEnd,
                                                                         counted.protectionLevel);
    kyDebug() << QVariant(st.sql);
    KySqlRows rows = runner.select(st.sql, st.values);
    traceFailure(rows);
    QSet<QString> seen;
    QStringList occurring;
    KyRepeatWindow window(counted.windowStart, counted.windowLastInstant());
    while (rows.next()) {
        const QString uid = rows.value(0).toString();
        if (seen.contains(uid))
            continue;
        seen.insert(uid);
        if (window.occurs(rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString()))
            occurring << uid;
    }
    // The list shows a repeating task it holds already once, not again as a repeat.
    int listed = 0;
    if (!counted.searchText.isEmpty()) {
        for (const QString& uid : std::as_const(occurring))
            listed += searchMatches.contains(uid) ? 1 : 0;
    } else if (!occurring.isEmpty()) {
        const TaskListStatement among = TaskListComposer::countAmongStatement(counted);
        KySqlInList(runner, among.sql, among.values).select(occurring, [&listed](KySqlRows& found) {
            traceFailure(found);
            while (found.next())
                listed += found.value(0).toInt();
            return true;
        });
    }
    return count + int(occurring.size()) - listed;
}
