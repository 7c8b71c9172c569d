#include "library/nulibrarydropacceptance.h"

#include "models/projectmodel.h"
#include "storage/kylistids.h"
#include "widgets/kydragpayload.h"
#include "widgets/kydroppedlinks.h"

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
    if (links) {
        if ((fixed && rowUID == KyListIds::Inbox) || context)
            return accept(Qt::CopyAction);
        return refuse();
    }
    if (KyDragPayload::hasPlainText(mime) && context)
        return KyDragPayload::isAddressCard(KyDragPayload::plainText(mime)) ? accept(Qt::CopyAction) : refuse();
    return refuse();
}
