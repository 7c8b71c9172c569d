/*
 * Turns the shown list or the current task into a mail or an HTML file and hands the result to the
 * desktop. sendList and exportList share one path: refuse a list that is not shareable, let the
 * model finish loading, then compose the rows through a callback, under the title listMailSubject
 * gives. sendCurrentItem reads just the tree's current row and does not ask whether the list is
 * shareable. The shown list is held by reference, so a command works on what the pane shows when
 * it is called.
 */
#include "tasklist/nutasklistshare.h"

#include "models/actionmodel.h"
#include "models/tasklistkind.h"
#include "output/kydocumentsfolder.h"
#include "output/kysendmessage.h"
#include "output/kytasklisthtmlwriter.h"
#include "output/kytasklistmailtext.h"
#include "storage/kydebug.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/showntasklist.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kymessagebox.h"
#include "widgets/kyfiledialog.h"

#include <QDesktopServices>
#include <QUrl>

// Only a reference to shown is kept, so it must outlive this object; shareable is copied and stays
// as it was at construction.
NuTaskListShare::NuTaskListShare(const ShownTaskList& shown, bool shareable, QWidget* parent)
    : m_shown(shown),
      m_shareable(shareable),
      m_parent(parent)
{
}

QString NuTaskListShare::listMailSubject() const
{
    const QString list = m_shown.params.listUID;
    const TaskListKind& kind = TaskListKind::of(list);
    // The kinds are tried from the most specific to the least: a fixed subject with a date, a
    // fixed subject alone, then the name of the project or context.
    if (kind.mailSubject && kind.byReviewDate) {
        const KyDateSegmentControl* bar = m_shown.dates;
        const int segment = bar->selectedSegment();
        // With no segment selected the index may be negative; the subject then ends without a date
        // instead of asking the bar for a text.
        const bool selected = segment >= 0 && bar->isSegmentSelected(segment);
        return tr(kind.mailSubject) + (selected ? bar->segmentText(segment) : QString());
    }
    if (kind.mailSubject)
        return tr(kind.mailSubject);
    ActionModel* model = m_shown.model;
    if (!model)
        return tr("Your Merivon tasks for ");
    // A list that is not a context list is looked up as a project.
    const QString name = m_shown.params.kind == TaskListParams::Kind::ContextList
        ? model->getContextNameForContextUID(list)
        : model->getProjectNameForProjectUID(list);
    return tr("Your Merivon tasks for ") + name;
}

bool NuTaskListShare::sendList() const
{
    if (!m_shareable)
        return false;
    // The whole list, also while its rows still come in.
    if (ActionModel* model = m_shown.model)
        model->finishLoading();
    KySendMessage message;
    message.addSubject(listMailSubject());
    const ActionModel* model = m_shown.model;
    message.addTextBody(KyTaskListMailText::composeListBody(m_shown.model, [model](const QModelIndex& task, int depth) {
        return KyTaskListMailText::composeOutline(model, task, depth);
    }));
    // A list too long for one mail link is reported by the message, not cut.
    return message.sendMessage();
}

bool NuTaskListShare::sendCurrentItem() const
{
    const QModelIndex current = m_shown.tree->currentIndex();
    // Without a current task no mail is composed, and the answer is false.
    if (!current.isValid())
        return false;
    const QAbstractItemModel* model = current.model();
    KySendMessage message;
    // The current index may stand in any column, so the title and the comment are fetched by their
    // own columns. The parent is passed along because a row number counts only within its parent.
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
    if (!m_shareable)
        return false;
    // The path is asked for before the model loads the rest, so a cancelled dialog costs no
    // loading.
    const QString path = KyFileDialog::getSaveFileName(m_parent, tr("Export Task List to File"),
                                                       proposedExportPath(), tr("HTML (*.html *.htm)"),
                                                       QStringLiteral("html"));
    if (path.isEmpty())
        return false;
    if (ActionModel* model = m_shown.model)
        model->finishLoading();
    const ActionModel* model = m_shown.model;
    const QString document = KyTaskListHtmlWriter(m_shown.model)
                                 .composeDocument(listMailSubject(), [model](const QModelIndex& task, int depth) {
                                     return KyTaskListHtmlWriter(model).composeRows(task, depth);
                                 });
    QString reason;
    if (!KyTaskListHtmlWriter::writeFile(path, document, &reason)) {
        reportExportFailure(path, reason);
        return false;
    }
    // The file is already written here, so a failure to open it is logged and the export still
    // counts as done.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        kyDebug() << "NuTaskListShare::exportList: no program opened the exported file";
    return true;
}

void NuTaskListShare::reportExportFailure(const QString& path, const QString& reason) const
{
    KyMessageBox box(m_parent);
    box.setText(tr("The task list was not exported"));
    // The text holds markup, so path and reason are escaped: a file named a<b>.html would
    // otherwise lose part of its name to a tag. Both go into one arg call, which keeps a %2 inside
    // the path from being filled in.
    box.setInformativeText(tr("Merivon could not write the file %1.<br><br>%2")
                               .arg(path.toHtmlEscaped(), reason.toHtmlEscaped()));
    box.setConfirmButton(tr("OK"));
    box.exec();
}
