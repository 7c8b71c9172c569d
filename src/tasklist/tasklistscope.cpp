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

namespace {

using Choices = QList<QPair<QString, QString>>; // title, id

// The projects of the loaded tasks in tree order. The names come with the loaded
// rows (their decorations), so this asks the database nothing, however many
// projects the list spans, but the tasks of a project whose first row went and
// whose next one is not among the list's first rows.
Choices projectChoices(const ActionModel& model)
{
    Choices projects;
    for (const auto& project : model.shownProjects())
        projects.append({ project.second, project.first });
    return projects;
}

// The contexts linked in the plain role (an empty role letter) to a loaded task,
// each once, by name: the user looks them up by name. The model knows them without
// asking every row, however long the list.
Choices contextChoices(const ActionModel& model)
{
    Choices contexts;
    for (const auto& context : model.plainContexts())
        contexts.append({ context.second, context.first });
    std::stable_sort(contexts.begin(), contexts.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    return contexts;
}

void offer(KyScopeBar& bar, const Choices& choices, int selected)
{
    bar.removeAllFilterSegments();
    for (const auto& choice : choices)
        bar.addFilterSegment(choice.first, choice.second);
    bar.setSelectedFilterSegment(selected);
    bar.update();
}

QString allTitle()
{
    return QCoreApplication::translate("NuActionDockWidget", "All");
}

} // namespace

void TaskListScope::offerProjects(KyScopeBar& bar, ActionModel& model)
{
    offer(bar, Choices { { allTitle(), QString(KyListIds::DisplayAll) } } + projectChoices(model), 0);
}

void TaskListScope::offerContexts(KyScopeBar& bar, ActionModel& model)
{
    const Choices fixed { { allTitle(), QString(KyListIds::DisplayAll) },
                          { QCoreApplication::translate("NuActionDockWidget", "None"), QString(KyListIds::DisplayNone) } };
    offer(bar, fixed + contextChoices(model), 0);
}

void TaskListScope::offerChoicesOfNewRows(KyScopeBar& bar, ActionModel& model)
{
    const int chosen = bar.selectedFilterSegment();
    if (chosen <= 0) {
        // Nothing narrows the list: it offers what a reload would.
        offerChoices(bar, model);
        return;
    }
    // A narrowed list holds only the rows of its choice and the new ones: the new
    // rows' projects or contexts join the choices it had, and the choice stays.
    const QStringList titles = bar.filterSegmentTitles();
    const QStringList ids = bar.filterSegmentIDs();
    Choices choices;
    for (int i = 0; i < ids.size(); ++i)
        choices.append({ titles.at(i), ids.at(i) });
    const Choices loaded = bar.selectedSelectionSegment() == Contexts ? contextChoices(model) : projectChoices(model);
    for (const auto& choice : loaded) {
        if (!ids.contains(choice.second))
            choices.append(choice);
    }
    if (choices.size() != ids.size())
        offer(bar, choices, chosen);
}
