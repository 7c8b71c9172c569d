/*
 * Carries out the Edit commands on whatever has the keyboard focus, or on the task pane for those
 * that need no focus. Undo and redo go to a focused text field, or to the window's undo history
 * when one of the two trees has the focus; after a replay, showUndoStep decides whether the task
 * list must be read again. New records enter the history through gotNewUndoObject.
 * editStateChanged goes out after new records, undo, redo and delete, even when nothing was
 * changed.
 */
#include "shell/kyeditcommands.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/tasklistkind.h"
#include "shell/kylistnavigator.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysearchfield.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

namespace {
// The clipboard commands act on the line or text field that has the focus, on nothing else.
template <typename LineCommand, typename TextCommand>
void onFocusedField(LineCommand onLine, TextCommand onText)
{
    // Without a focus widget both casts give null and nothing happens. A QPlainTextEdit is no
    // QTextEdit and is passed over too.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        (line->*onLine)();
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        (text->*onText)();
}
} // namespace

// The history is used at once and must not be null. It receives a function that captures this
// object, so no deletion may be replayed after this object is gone.
KyEditCommands::KyEditCommands(KyUndoHistory* undoHistory, NuActionDockWidget* pane, NuProjectDockWidget* library,
                               KyListNavigator* navigator)
    : m_pane(pane)
    , m_library(library)
    , m_navigator(navigator)
    , m_undoHistory(undoHistory)
{
    // A deletion is taken back or made again by the task pane, which shows it.
    m_undoHistory->setDeletionStep([this](const QString& uid, bool redo, QString* errorText) {
        NuActionDockWidget* pane = m_pane;
        const TaskWriter::Result done = redo ? pane->deleteItemWithUID(uid) : pane->undoDeleteItemWithUID(uid);
        // The text is filled in only for a failed step on a pane with a model; otherwise the
        // caller's string stays as it was.
        if (!done.ok && pane->actionModel())
            *errorText = pane->actionModel()->writer().lastErrorText();
        return done;
    });
}

void KyEditCommands::gotNewUndoObject(UndoRedoObject* undoObject)
{
    // A copy of the record: the object goes with the widget that made it.
    if (undoObject)
        m_undoHistory->push(undoObject->record());
    emit editStateChanged();
}

void KyEditCommands::undoOrRedo(bool redo)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            redo ? line->redo() : line->undo();
        if (auto* text = qobject_cast<QTextEdit*>(focus))
            redo ? text->redo() : text->undo();
        // A text field is neither of these trees, so a single call never undoes both typing and a
        // record.
        const bool tree = qobject_cast<NuActionTreeWidget*>(focus) || qobject_cast<NuProjectTreeWidget*>(focus);
        if (tree && (redo ? m_undoHistory->canRedo() : m_undoHistory->canUndo())) {
            const KyUndoHistory::Step step = redo ? m_undoHistory->redo() : m_undoHistory->undo();
            if (step.outcome == KyUndoHistory::Outcome::Replayed)
                showUndoStep(step.record, step.touchedProjects);
            // Runs whatever the outcome of the step, unlike showUndoStep, which needs a replayed
            // record.
            if (TaskListKind::of(m_library->currentIndexUID()).page == TaskListKind::Dashboard)
                m_navigator->reloadCurrentProjectSelection();
        }
    }
    emit editStateChanged();
}

void KyEditCommands::showUndoStep(const KyUndoRecord& record, const QStringList& touchedProjects)
{
    NuActionDockWidget* pane = m_pane;
    switch (record.type()) {
    // Counts, the badge, the date bar and rows shown elsewhere follow the
    // replayed writes through the change feed; only rows that come back or
    // go need the list read again.
    case KyUndoRecord::Type::TaskDeleted:
    case KyUndoRecord::Type::CompletionChanged:
    case KyUndoRecord::Type::ReviewDateChanged:
    case KyUndoRecord::Type::ParentChanged:
        pane->reloadWithFilterApplied(true);
        break;
    case KyUndoRecord::Type::TaskMoved:
        // If the touched projects are A and B, a pane showing A is read again; one showing C is
        // not, unless the kind of list selected in the library asks for it.
        if (touchedProjects.contains(m_pane->actionTreeWidget()->currentProjectUID())
            || TaskListKind::of(m_library->currentIndexUID()).rereadAfterUndoneMove)
            pane->reloadWithFilterApplied(true);
        break;
    case KyUndoRecord::Type::Other:
        break;
    }
}

void KyEditCommands::cut()
{
    onFocusedField(&QLineEdit::cut, &QTextEdit::cut);
}

void KyEditCommands::copy()
{
    onFocusedField(&QLineEdit::copy, &QTextEdit::copy);
}

void KyEditCommands::paste()
{
    onFocusedField(&QLineEdit::paste, &QTextEdit::paste);
}

void KyEditCommands::deleteItem()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->del();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        // textCursor() returns a copy. Editing through it changes the document, but the field's
        // own cursor moves only with setTextCursor. As with del() on a line, a selection goes
        // first, else the character after the cursor.
        QTextCursor cursor = text->textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deleteChar();
        text->setTextCursor(cursor);
    } else if (auto* tree = qobject_cast<NuActionTreeWidget*>(focus)) {
        // Only the task tree is handled here; with the library tree focused, nothing is deleted.
        if (tree->currentIndex().isValid())
            tree->delSelectedItem();
    }
    emit editStateChanged();
}

void KyEditCommands::deselectItem()
{
    m_pane->actionTreeWidget()->deselectCurrentIndex();
}

void KyEditCommands::findItem()
{
    if (QWidget* search = m_pane->searchField())
        search->setFocus(Qt::OtherFocusReason);
}

void KyEditCommands::duplicate()
{
    const QModelIndex current = m_pane->actionTreeWidget()->currentIndex();
    if (!current.isValid())
        return;
    // The current cell may be in any column, so the uid is taken from the same row's uid column,
    // and before the append changes the model.
    const QString uid = current.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::DisplayRole).toString();
    if (ActionModel* model = m_pane->actionModel())
        model->appendRowAsSiblingUsingTemplate(1, QModelIndex(), uid);
}
