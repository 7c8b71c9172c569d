#include "tasklist/tasklistscope.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"
#include "storage/kylistids.h"
#include "widgets/kyscopebar.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QThreadPool>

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
    QStringList titles;
    QStringList ids;
    titles.reserve(choices.size());
    ids.reserve(choices.size());
    for (const auto& choice : choices) {
        titles << choice.first;
        ids << choice.second;
    }
    bar.swapFilterSegments(titles, ids);
    // The choices of the list before (ten thousand projects) go on a list thread: letting
    // go of each title held a list switch up.
    TaskListThreads::pool()->start([titles = std::move(titles), ids = std::move(ids)]() mutable {
        titles.clear();
        ids.clear();
    });
    bar.setSelectedFilterSegment(selected);
    bar.update();
}

// What an unnarrowed list offers: "All", then its projects.
Choices projectOffer(const ActionModel& model)
{
    return Choices { { QCoreApplication::translate("NuActionDockWidget", "All"), QString(KyListIds::DisplayAll) } }
        + projectChoices(model);
}

// "All", "None", then its contexts.
Choices contextOffer(const ActionModel& model)
{
    return Choices { { QCoreApplication::translate("NuActionDockWidget", "All"), QString(KyListIds::DisplayAll) },
                     { QCoreApplication::translate("NuActionDockWidget", "None"), QString(KyListIds::DisplayNone) } }
        + contextChoices(model);
}

} // namespace

void TaskListScope::offerProjects(KyScopeBar& bar, ActionModel& model)
{
    offer(bar, projectOffer(model), 0);
}

void TaskListScope::offerContexts(KyScopeBar& bar, ActionModel& model)
{
    offer(bar, contextOffer(model), 0);
}

bool TaskListScope::followRows(KyScopeBar& bar, ActionModel& model)
{
    const QStringList ids = bar.filterSegmentIDs();
    if (ids.isEmpty())
        return true;
    const QStringList titles = bar.filterSegmentTitles();
    Choices shown;
    for (int i = 0; i < ids.size(); ++i)
        shown.append({ titles.at(i), ids.at(i) });
    const bool contexts = bar.selectedSelectionSegment() == Contexts;
    const int chosen = bar.selectedFilterSegment();
    Choices choices;
    if (chosen <= 0) {
        // Nothing narrows the list: it offers what a reload would.
        choices = contexts ? contextOffer(model) : projectOffer(model);
    } else {
        // A narrowed list holds only the rows of its choice and those that came or
        // changed since: their projects or contexts join the choices it had.
        choices = shown;
        const Choices held = contexts ? contextChoices(model) : projectChoices(model);
        const QString chosenID = ids.value(chosen);
        // "None" holds the rows without a context; any other choice, the rows that show it.
        const bool chosenHeld = chosenID == QLatin1String(KyListIds::DisplayNone)
            ? model.rowCount() > 0
            : std::any_of(held.cbegin(), held.cend(), [&](const auto& choice) { return choice.second == chosenID; });
        if (!chosenHeld)
            return false;
        for (const auto& choice : held) {
            if (!ids.contains(choice.second))
                choices.append(choice);
        }
    }
    if (choices != shown)
        offer(bar, choices, qMax(chosen, 0));
    return true;
}
