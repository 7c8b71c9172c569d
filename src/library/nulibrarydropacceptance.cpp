/*
 * Judges a drop on a library row and writes the verdict on the event. applyTo() reads the row's
 * type and uid and passes them to decide(), which tests the payload kinds in a fixed order; the
 * first test that fits settles a payload carrying several kinds. No data is moved or linked here.
 */
#include "library/nulibrarydropacceptance.h"

#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistkind.h"
#include "storage/kylistids.h"
#include "widgets/kydragpayload.h"
#include "widgets/kydroppedlinks.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

NuLibraryDropAcceptance::Decision accept(Qt::DropAction action)
{
    return { NuLibraryDropAcceptance::Accept, action };
}

NuLibraryDropAcceptance::Decision refuse()
{
    return { NuLibraryDropAcceptance::Refuse, Qt::IgnoreAction };
}

} // namespace

NuLibraryDropAcceptance::Decision NuLibraryDropAcceptance::decide(const QMimeData* mime, const QString& rowType,
                                                                  const QString& rowUID, ProjectModel* model)
{
    // Comes before the check for a missing payload or model, so a row without a type leaves the
    // event alone even then.
    if (rowType.isEmpty())
        return { LeaveAlone, Qt::IgnoreAction };
    if (!mime || !model)
        return refuse();
    const bool project = rowType == QLatin1String("P");
    const bool context = rowType == QLatin1String("C");
    const bool fixed = rowType == QLatin1String("F");
    const bool header = rowType == QLatin1String("I");
    const bool links = !KyDroppedLinks(mime).isEmpty();

    if (KyDragPayload::hasTask(mime) && (project || fixed))
        return accept(Qt::MoveAction);
    if (KyDragPayload::hasProject(mime) && (project || (header && rowUID == KyListIds::Projects))) {
        // Keeps a project from landing below its own descendant, which would close a loop. The
        // refusal returns at once, so links in the same payload cannot turn it into a copy.
        if (project && model->isProjectUIDSuperOfProjectUID(KyDragPayload::projectUID(mime), rowUID))
            return refuse();
        return accept(Qt::MoveAction);
    }
    if (links && project)
        return accept(Qt::CopyAction);
    if (KyDragPayload::hasContext(mime) && (context || (header && rowUID == KyListIds::Contexts))) {
        if (context && model->isContextUIDSuperOfContextUID(KyDragPayload::contextUID(mime), rowUID))
            return refuse();
        return accept(Qt::MoveAction);
    }
    // Settles whatever still carries links: on a header, for example, they are refused without a
    // look at the plain text.
    if (links) {
        if ((fixed && TaskListKind::of(rowUID).filesTasks) || context)
            return accept(Qt::CopyAction);
        return refuse();
    }
    // Plain text counts only on a context, and there only as an address card.
    if (KyDragPayload::hasPlainText(mime) && context)
        return KyDragPayload::isAddressCard(KyDragPayload::plainText(mime)) ? accept(Qt::CopyAction) : refuse();
    return refuse();
}

NuLibraryDropAcceptance::Outcome NuLibraryDropAcceptance::applyTo(QDropEvent* event, const QModelIndex& row,
                                                                  ProjectModel* model)
{
    if (!row.isValid())
        return LeaveAlone;
    const Decision decision = decide(event->mimeData(), row.siblingAtColumn(ProjectItem::TypeColumn).data().toString(),
                                     row.siblingAtColumn(ProjectItem::UidColumn).data().toString(), model);
    switch (decision.outcome) {
    case LeaveAlone:
        break;
    case Accept:
        // The action is set first and then accept() is called; acceptProposedAction() would
        // replace the chosen action with the proposed one.
        event->setDropAction(decision.action);
        event->accept();
        break;
    case Refuse:
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        break;
    }
    // The caller can tell a refusal from a row left alone, where the event was not changed.
    return decision.outcome;
}
