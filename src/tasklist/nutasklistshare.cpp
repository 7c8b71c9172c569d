#include "tasklist/nutasklistshare.h"

#include "models/actionmodel.h"
#include "models/tasklistkind.h"
#include "output/kydocumentsfolder.h"
#include "output/kysendmessage.h"
#include "output/kytasklisthtmlwriter.h"
#include "output/kytasklistmailtext.h"
#include "storage/kydebug.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kymessagebox.h"
#include "widgets/kysavefiledialog.h"

#include <QDesktopServices>
#include <QUrl>

NuTaskListShare::NuTaskListShare(NuActionDockWidget* pane)
    : m_pane(pane)
{
}

QString NuTaskListShare::listMailSubject() const
{
    const QString list = m_pane->currentListUID();
    const TaskListKind& kind = TaskListKind::of(list);
    if (kind.mailSubject && kind.byReviewDate) {
        const KyDateSegmentControl* bar = m_pane->dateSegmentControl();
        const int segment = bar->selectedSegment();
        const bool selected = segment >= 0 && bar->isSegmentSelected(segment);
        return tr(kind.mailSubject) + (selected ? bar->segmentText(segment) : QString());
    }
    if (kind.mailSubject)
        return tr(kind.mailSubject);
    ActionModel* model = m_pane->actionModel();
    if (!model)
        return tr("Your Merivon tasks for ");
    const QString name = m_pane->currentListKind() == TaskListParams::ContextList
        ? model->getContextNameForContextUID(list)
        : model->getProjectNameForProjectUID(list);
    return tr("Your Merivon tasks for ") + name;
}

bool NuTaskListShare::sendList() const
{
    if (!m_pane->shareMenuEnabled())
        return false;
    // The whole list, also while its rows still come in.
    if (ActionModel* model = m_pane->actionModel())
        model->finishLoading();
    KySendMessage message;
    message.addSubject(listMailSubject());
    const NuActionDockWidget* pane = m_pane;
    message.addTextBody(KyTaskListMailText::composeListBody(pane->actionModel(), [pane](const QModelIndex& task, int depth) {
        return pane->composeMailBody(task, depth);
    }));
    // A list too long for one mail link is reported by the message, not cut.
    return message.sendMessage();
}

bool NuTaskListShare::sendCurrentItem() const
{
    const QModelIndex current = m_pane->actionTreeWidget()->currentIndex();
    if (!current.isValid())
        return false;
    const QAbstractItemModel* model = current.model();
    KySendMessage message;
    message.addSubject(model->index(current.row(), KyTaskColumns::ColName, current.parent()).data().toString());
    message.addTextBody(KyTaskListMailText::composeTaskBody(
        model->index(current.row(), KyTaskColumns::ColComment, current.parent()).data().toString()));
    return message.sendMessage();
}

QString NuTaskListShare::proposedExportPath()
{
    // A missing Documents folder would leave the dialog in the working directory.
    return KyDocumentsFolder::path() + QStringLiteral("/Merivon Task List.html");
}

bool NuTaskListShare::exportList() const
{
    if (!m_pane->shareMenuEnabled())
        return false;
    const QString path = KySaveFileDialog::getSaveFileName(m_pane, tr("Export Task List to File"),
                                                           proposedExportPath(), tr("HTML (*.html *.htm)"),
                                                           QStringLiteral("html"));
    if (path.isEmpty())
        return false;
    if (ActionModel* model = m_pane->actionModel())
        model->finishLoading();
    const NuActionDockWidget* pane = m_pane;
    const QString document = KyTaskListHtmlWriter(pane->actionModel())
                                 .composeDocument(listMailSubject(), [pane](const QModelIndex& task, int depth) {
                                     return pane->composeHTMLTRBody(task, depth);
                                 });
    QString reason;
    if (!KyTaskListHtmlWriter::writeFile(path, document, &reason)) {
        reportExportFailure(path, reason);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        kyDebug() << "NuTaskListShare::exportList: no program opened the exported file";
    return true;
}

void NuTaskListShare::reportExportFailure(const QString& path, const QString& reason) const
{
    KyMessageBox box(m_pane);
    box.setText(tr("The task list was not exported"));
    box.setInformativeText(tr("Merivon could not write the file %1.<br><br>%2")
                               .arg(path.toHtmlEscaped(), reason.toHtmlEscaped()));
    box.setConfirmButton(tr("OK"));
    box.exec();
}
