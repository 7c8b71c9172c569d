#include "tasklist/tasklistscope.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "storage/kylistids.h"
#include "widgets/kyscopebar.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QPair>

#include <algorithm>

void TaskListScope::applyTo(const KyScopeBar& bar, TaskListParams& params, bool offerAgain)
{
    params.projectScope.clear();
    params.contextScope.clear();
    if (offerAgain || bar.selectedFilterSegment() <= 0)
        return;
    const QString id = bar.selectedFilterID();
    if (id.isEmpty())
        return;
    if (bar.selectedSelectionSegment() == Contexts)
        params.contextScope = id;
    else
        params.projectScope = id;
}

void TaskListScope::offerChoices(KyScopeBar& bar, ActionModel& model)
{
    if (bar.selectedSelectionSegment() == Contexts)
        offerContexts(bar, model);
    else
        offerProjects(bar, model);
}

namespace {

// Every row of the loaded list, each task before its sub-tasks. A list kept by
// hand rather than recursion: sub-task chains from sync or import can be any depth.
template<typename Visit>
void walk(const ActionModel& model, const QModelIndex& root, const Visit& visit)
{
    QList<QModelIndex> pending;
    for (int row = model.rowCount(root) - 1; row >= 0; --row)
        pending.append(model.index(row, 0, root));
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        visit(index);
        for (int row = model.rowCount(index) - 1; row >= 0; --row)
            pending.append(model.index(row, 0, index));
    }
}

} // namespace

// The names come with the loaded rows (their decorations), so offering the
// choices asks the database nothing, however many projects the list spans.
void TaskListScope::offerProjects(KyScopeBar& bar, ActionModel& model)
{
    bar.removeAllFilterSegments();
    bar.addFilterSegment(QCoreApplication::translate("NuActionDockWidget", "All"), QString(KyListIds::DisplayAll));
    for (const auto& project : model.shownProjects())
        bar.addFilterSegment(project.second, project.first);
    bar.setSelectedFilterSegment(0);
    bar.update();
}

void TaskListScope::offerContexts(KyScopeBar& bar, ActionModel& model)
{
    bar.removeAllFilterSegments();
    bar.addFilterSegment(QCoreApplication::translate("NuActionDockWidget", "All"), QString(KyListIds::DisplayAll));
    bar.addFilterSegment(QCoreApplication::translate("NuActionDockWidget", "None"), QString(KyListIds::DisplayNone));
    // Contexts linked in the plain role (an empty role letter), each once.
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    walk(model, QModelIndex(), [&](const QModelIndex& index) {
        const auto tokens = index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>();
        for (const QStringList& token : tokens) {
            if (token.size() < 3 || !token.at(1).isEmpty() || seen.contains(token.at(0)))
                continue;
            seen.insert(token.at(0));
            contexts.append({ token.at(2), token.at(0) });
        }
    });
    // By name: the user looks them up by name.
    std::stable_sort(contexts.begin(), contexts.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (const auto& context : std::as_const(contexts))
        bar.addFilterSegment(context.first, context.second);
    bar.setSelectedFilterSegment(0);
    bar.update();
}
