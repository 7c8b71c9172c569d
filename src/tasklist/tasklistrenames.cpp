#include "tasklist/tasklistrenames.h"

#include "models/actionmodel.h"
#include "tasklist/tasklistscope.h"
#include "widgets/kyscopebar.h"

#include <QStringList>

void TaskListRenames::apply(KyScopeBar& bar, ActionModel& model, const QString& uid, const QString& name)
{
    model.renameInRowDecorations(uid);
    if (uid.isEmpty() || bar.filterSegmentWithID(uid) < 0)
        return;
    const int chosen = bar.selectedFilterSegment();
    if (chosen == 0) {
        // Nothing narrows the list, so it offers what a reload would, contexts
        // sorted by their new names.
        TaskListScope::offerChoices(bar, model);
        return;
    }
    // A narrowed list no longer holds the other choices: retitle them in place.
    QStringList titles = bar.filterSegmentTitles();
    const QStringList ids = bar.filterSegmentIDs();
    for (int i = 0; i < ids.size(); ++i) {
        if (ids.at(i) == uid)
            titles[i] = name;
    }
    bar.removeAllFilterSegments();
    for (int i = 0; i < ids.size(); ++i)
        bar.addFilterSegment(titles.at(i), ids.at(i));
    bar.setSelectedFilterSegment(chosen);
    bar.update();
}
