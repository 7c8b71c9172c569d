#include "tasklist/tasklistscope.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "storage/kylistids.h"
#include "widgets/kyscopebar.h"

#include <QCoreApplication>
#include <QList>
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

void TaskListScope::offerProjects(KyScopeBar& bar, ActionModel& model)
{
    bar.removeAllFilterSegments();
    bar.addFilterSegment(QCoreApplication::translate("NuActionDockWidget", "All"), QString(KyListIds::DisplayAll));
    for (const QString& uid : model.getProjectsUIDListForModel())
        bar.addFilterSegment(model.getProjectNameForProjectUID(uid), uid);
    bar.setSelectedFilterSegment(0);
    bar.update();
}

void TaskListScope::offerContexts(KyScopeBar& bar, ActionModel& model)
{
    bar.removeAllFilterSegments();
    bar.addFilterSegment(QCoreApplication::translate("NuActionDockWidget", "All"), QString(KyListIds::DisplayAll));
    bar.addFilterSegment(QCoreApplication::translate("NuActionDockWidget", "None"), QString(KyListIds::DisplayNone));
    // The database hands the contexts in no particular order; the user looks them up by name.
    QList<QPair<QString, QString>> contexts;
    for (const QString& uid : model.getContextsUIDListForModel())
        contexts.append({ model.getContextNameForContextUID(uid), uid });
    std::stable_sort(contexts.begin(), contexts.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (const auto& context : std::as_const(contexts))
        bar.addFilterSegment(context.first, context.second);
    bar.setSelectedFilterSegment(0);
    bar.update();
}
