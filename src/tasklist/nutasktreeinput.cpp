/*
 * Turns mouse and key events of the task tree into choosing rows, writing values, opening the
 * editor and showing the context menu. mousePress and keyPress answer with an Outcome that tells
 * the tree whether the event is done or the view has to go on with it; after an Up or Down key
 * left to the view, viewHandledKey must follow. A press records its row, the row's position and,
 * on the free area of the current row, a start time, which release and double click read later.
 * Letting an open editor write can change the model, so rows are held as persistent indexes and
 * tested again afterwards.
 */
#include "tasklist/nutasktreeinput.h"

#include "models/actionmodel.h"
#include "tasklist/nutasktreeview.h"
#include "tasklist/nutaskcommands.h"
#include "tasklist/nutaskrowregions.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

NuTaskTreeInput::NuTaskTreeInput(NuTaskTreeView* tree, NuTaskCommands* commands)
    : QObject(tree),
      m_tree(tree),
      m_commands(commands)
{
}

bool NuTaskTreeInput::isDashboard() const
{
    // Dashboard tiles draw their rows compact.
    return m_tree->actionDelegate()->delegateViewMode() == 3;
}

// Compares row and parent but not the column, so a press in any column of the current row counts.
// Two invalid indexes are not a match.
bool NuTaskTreeInput::isCurrentRow(const QModelIndex& index) const
{
    const QModelIndex current = m_tree->currentIndex();
    return index.isValid() && current.isValid() && index.row() == current.row() && index.parent() == current.parent();
}

void NuTaskTreeInput::selectRow(const QModelIndex& index)
{
    if (isCurrentRow(index))
        return;
    // prepareModelChange may move or remove the row. The persistent index follows a move and turns
    // invalid on removal, in which case nothing is chosen.
    const QPersistentModelIndex row(index);
    m_tree->prepareModelChange();
    if (!row.isValid())
        return;
    m_tree->setCurrentIndex(row);
    emit rowChosen(row);
}

// Writes into the given column of the row, whatever column the index itself stands in, and
// repaints even if no value could be written.
void NuTaskTreeInput::writeValue(const QModelIndex& row, int column, int value)
{
    if (QAbstractItemModel* model = m_tree->model())
        model->setData(row.siblingAtColumn(column), value, Qt::EditRole);
    m_tree->update(row);
}

// A press on a part of the row that acts at once; false for the free area.
bool NuTaskTreeInput::pressOnRowPart(NuTaskRowRegions::Region region, const QPersistentModelIndex& index,
                                     bool wasCurrent, QMouseEvent* event)
{
    // A plain index does not survive a model change; ProjectName alone uses it, and reads it
    // before anything can change.
    const QModelIndex row = index.sibling(index.row(), 0);
    switch (region) {
    case NuTaskRowRegions::CompletionBox:
        selectRow(index);
        event->ignore();
        // Choosing the row may have let an editor write and the row disappear, so the index is
        // tested again before the task is toggled. The cases below do the same.
        if (index.isValid())
            m_commands->toggleCompletedForIndex(index);
        return true;
    case NuTaskRowRegions::PriorityDots: {
        selectRow(index);
        event->ignore();
        if (!index.isValid())
            return true;
        const int priority =
            index.sibling(index.row(), KyTaskColumns::ColPriority).data(Qt::EditRole).toString().toInt();
        // The left button counts 0, 1, 2, 3 and back to 0; another button counts down, from 0 to
        // 3.
        const int next = event->button() == Qt::LeftButton ? (priority < 3 ? priority + 1 : 0)
                                                           : (priority > 0 ? priority - 1 : 3);
        writeValue(index, KyTaskColumns::ColPriority, next);
        return true;
    }
    case NuTaskRowRegions::TypeAction:
    case NuTaskRowRegions::TypeInformation:
    case NuTaskRowRegions::TypeDecision:
    case NuTaskRowRegions::TypeGap:
        selectRow(index);
        event->ignore();
        if (!index.isValid())
            return true;
        // A press in the gap chooses the row but leaves the type as it is.
        if (region == NuTaskRowRegions::TypeGap)
            m_tree->update(index);
        else
            writeValue(index, KyTaskColumns::ColTaskType, region == NuTaskRowRegions::TypeAction ? 0
                                                         : region == NuTaskRowRegions::TypeInformation ? 1
                                                                                                        : 2);
        return true;
    case NuTaskRowRegions::FlaggedRibbon:
        selectRow(index);
        if (index.isValid())
            writeValue(index, KyTaskColumns::ColFlagged, 0);
        event->ignore();
        return true;
    case NuTaskRowRegions::UnflaggedRibbon:
        if (!wasCurrent) {
            m_tree->prepareModelChange();
            if (index.isValid())
                m_tree->setCurrentIndex(index);
            emit rowChosen(QModelIndex());
        }
        event->ignore();
        if (index.isValid())
            writeValue(index, KyTaskColumns::ColFlagged, 1);
        return true;
    case NuTaskRowRegions::ProjectName:
        event->ignore();
        emit projectRequested(row.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString());
        return true;
    case NuTaskRowRegions::LeftColumn:
        // Called for the current row too, so a press in this column always lets an open editor
        // write.
        m_tree->prepareModelChange();
        if (!wasCurrent && index.isValid()) {
            m_tree->setCurrentIndex(index);
            emit rowChosen(index);
        }
        event->ignore();
        return true;
    case NuTaskRowRegions::BorderLeft:
    case NuTaskRowRegions::BorderRight:
        // A press on a side border drops the choice: the editor writes first, then selection and
        // current row go, and only then is the list loaded again, so the reload meets neither an
        // open edit nor a current row.
        m_tree->prepareModelChange();
        if (m_tree->selectionModel()) {
            m_tree->selectionModel()->clearSelection();
            // The selection is already empty, so NoUpdate takes away the current index alone.
            m_tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        event->ignore();
        if (auto* tasks = qobject_cast<ActionModel*>(m_tree->model()))
            tasks->reload();
        m_tree->actionDelegate()->setState(0);
        emit rowChosen(QModelIndex());
        return true;
    case NuTaskRowRegions::Free:
        break;
    }
    return false;
}

NuTaskTreeInput::Outcome NuTaskTreeInput::mousePress(QMouseEvent* event)
{
    // A press beside the open editor would close it: a typed date that does not read
    // keeps it open, with its note, instead of vanishing.
    if (QWidget* editor = m_tree->openEditor()) {
        const QModelIndex at = m_tree->indexAt(event->position().toPoint());
        const QModelIndex edited = m_tree->actionDelegate()->editedRow();
        const bool onEditedRow = at.isValid() && at.row() == edited.row() && at.parent() == edited.parent();
        // The delegate is asked only for a press outside the edited row. When it holds the editor,
        // the press ends here, before the current row or the recorded press changes.
        if (!onEditedRow && m_tree->actionDelegate()->holdUnreadDate(editor)) {
            event->accept();
            return Done;
        }
    }
    m_mouseDownPos = event->position().toPoint();
    const QPersistentModelIndex index(m_tree->indexAt(m_mouseDownPos));
    // Taken before anything below moves the current row; afterwards the pressed row would look
    // current in every case.
    const bool wasCurrent = isCurrentRow(index);
    // Stops the time of an earlier press, so a release can open the editor only if this press
    // starts it anew.
    m_pressTime.invalidate();
    m_pressedRow = index;
    // The row's position is kept because the first click of a double click can shift the rows;
    // mouseDoubleClick works out the shift from it.
    m_pressedRowOrigin = index.isValid() ? m_tree->visualRect(index).topLeft() : QPoint();

    if (!index.isValid()) {
        m_tree->deselectCurrentIndex();
        emit rowChosen(QModelIndex());
        event->accept();
        return Done;
    }
    // Tested before the row parts, so asking for the context menu never toggles or writes a value.
    // On macOS, Qt reports the Control key as Meta.
    if ((event->buttons() & Qt::RightButton) || event->modifiers() == Qt::MetaModifier) {
        // The context menu follows from its own request.
        event->ignore();
        return Done;
    }

    const QModelIndex row = index.sibling(index.row(), 0);
    const int flagged = row.siblingAtColumn(KyTaskColumns::ColFlagged).data(Qt::DisplayRole).toInt();
    // The offsets of the row parts count from the rectangle of column 0, whichever column was
    // pressed.
    const NuTaskRowRegions::Region region =
        NuTaskRowRegions::regionAt(m_tree->visualRect(row), m_mouseDownPos, flagged);
    if (pressOnRowPart(region, index, wasCurrent, event))
        return Done;
    if (wasCurrent) {
        // A slow click on the current row opens its editor on release.
        m_pressTime.start();
        return ViewHandles;
    }
    // The first press on another row just chooses it. The time is not started, so its release
    // cannot open the editor.
    m_tree->setCurrentIndex(index);
    emit rowChosen(index);
    event->accept();
    return Done;
}

void NuTaskTreeInput::mouseRelease(QMouseEvent* event)
{
    m_mouseDownPos = event->position().toPoint();
    const QModelIndex index = m_tree->indexAt(m_mouseDownPos);
    // A dashboard tile reports the row under the pointer on release and opens no editor.
    if (isDashboard()) {
        emit rowChosen(index);
        event->ignore();
        return;
    }
    if (index.isValid() && NuTaskRowRegions::inCompletionColumn(m_tree->visualRect(index), m_mouseDownPos)) {
        event->ignore();
        return;
    }
    // The time runs from press to release. With a double-click interval of 400 ms, a release after
    // 350 ms does nothing and one after 450 ms opens the editor, so the clicks of a double click
    // do not open it early.
    if (index.row() != m_tree->currentIndex().row() || !m_pressTime.isValid()
        || m_pressTime.elapsed() <= QApplication::doubleClickInterval())
        return;
    emit rowOpened(index);
    edit(index);
    event->accept();
}

void NuTaskTreeInput::mouseDoubleClick(QMouseEvent* event)
{
    if (isDashboard()) {
        event->ignore();
        return;
    }
    // The pointer is moved along with the row pressed first: if that row went from y 100 to y 60,
    // a second click at y 110 is taken as y 70 and still meets the same task.
    QPoint position = event->position().toPoint();
    if (m_pressedRow.isValid())
        position += m_tree->visualRect(m_pressedRow).topLeft() - m_pressedRowOrigin;
    m_mouseDownPos = position;
    const QModelIndex index = m_tree->indexAt(m_mouseDownPos);
    if (index.isValid() && NuTaskRowRegions::inCompletionColumn(m_tree->visualRect(index), m_mouseDownPos)) {
        // The second click on the completion box or the priority dots acts again (a press
        // in that column is always handled here, never left to the view).
        QMouseEvent press(event->type(), QPointF(position), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
        // The copy carries the corrected position. Whether it was accepted is handed back, since
        // the caller sees only the original event.
        mousePress(&press);
        event->setAccepted(press.isAccepted());
        return;
    }
    emit rowOpened(index);
    edit(index);
    event->accept();
}

NuTaskTreeInput::Outcome NuTaskTreeInput::keyPress(QKeyEvent* event)
{
    const int key = event->key();
    // Forgets the row of an earlier key, so that it is not compared with this one.
    m_rowBeforeKey = QPersistentModelIndex();
    if (event->text() == QLatin1String(" ")) {
        emit previewToggled();
        event->accept();
        return Done;
    }
    if (key == Qt::Key_Escape) {
        QWidget* editor = m_tree->openEditor();
        // The editor is reverted only if it belongs to the current row; otherwise Escape is passed
        // on as a signal.
        if (editor && isCurrentRow(m_tree->actionDelegate()->editedRow()))
            return RevertEditor;
        emit escapePressed();
        return Done;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        m_commands->deleteCurrentItem();
        event->accept();
        return Done;
    }
    // F2, the desktop's edit key, opens the same editor as Return.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        if (isDashboard()) {
            event->ignore();
            return Done;
        }
        edit(m_tree->currentIndex());
        event->accept();
        return Done;
    }
    // The view moves the current row; the row reached is chosen as by a click.
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        m_rowBeforeKey = m_tree->currentIndex();
    return ViewHandles;
}

// Completes Up and Down after the view has moved. At either end of the list the current row stays,
// so no row is reported, but the key still counts as used.
void NuTaskTreeInput::viewHandledKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return;
    const QModelIndex after = m_tree->currentIndex();
    if (after != m_rowBeforeKey)
        emit rowChosen(after);
    event->accept();
}

// Makes the row current, opens its editor and puts the cursor in the title. An invalid index
// instead clears the selection and the current row, as after a double click below the last task.
void NuTaskTreeInput::edit(const QModelIndex& index)
{
    if (!index.isValid()) {
        if (m_tree->selectionModel())
            m_tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    if (index != m_tree->currentIndex())
        m_tree->setCurrentIndex(index);
    // Return typed in the open editor reaches the tree as well: that editor stays as it is.
    const QModelIndex edited = m_tree->actionDelegate()->editedRow();
    if (m_tree->openEditor() && edited.row() == index.row() && edited.parent() == index.parent())
        return;
    // The call is qualified to reach the base view's own edit, whatever the tree declares under
    // that name.
    m_tree->QTreeView::edit(index);
    // The edited row takes the editor's height.
    m_tree->relayoutRow(index);
    QWidget* editor = m_tree->openEditor();
    // The view may decline to edit, and then there is no title to focus.
    if (!editor)
        return;
    if (auto* title = editor->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
        // With the whole title selected, typing replaces it.
        title->selectAll();
        title->setFocus(Qt::OtherFocusReason);
    }
}

// The point is in global coordinates when it comes from the action wheel and in viewport
// coordinates otherwise; each form is converted to the other, for finding the row and for placing
// the menu.
void NuTaskTreeInput::showContextMenu(const QPoint& point, bool actionWheelClicked)
{
    if (isDashboard())
        return;
    const QPoint viewportPoint = actionWheelClicked ? m_tree->viewport()->mapFromGlobal(point) : point;
    const QModelIndex index = m_tree->indexAt(viewportPoint);
    // The row under the pointer becomes current before the menu opens, because Edit works on the
    // current row.
    if (!actionWheelClicked && index.isValid() && !isCurrentRow(index)) {
        m_tree->setCurrentIndex(index);
        emit rowActivated(index);
    }
    const QPoint global = actionWheelClicked ? point : m_tree->viewport()->mapToGlobal(point);

    QMenu menu(m_tree);
    // Over empty space the menu offers only the three Add entries.
    if (index.isValid()) {
        connect(menu.addAction(tr("Edit")), &QAction::triggered, this, [this] { edit(m_tree->currentIndex()); });
        menu.addSeparator();
        connect(menu.addAction(tr("Go to Project")), &QAction::triggered, this, &NuTaskTreeInput::goToProjectChosen);
        menu.addSeparator();
    }
    connect(menu.addAction(tr("Add Action")), &QAction::triggered, this, &NuTaskTreeInput::newItemAsAction);
    connect(menu.addAction(tr("Add Information")), &QAction::triggered, this, &NuTaskTreeInput::newItemAsInformation);
    connect(menu.addAction(tr("Add Decision")), &QAction::triggered, this, &NuTaskTreeInput::newItemAsDecision);
    if (index.isValid()) {
        menu.addSeparator();
        connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &NuTaskTreeInput::deleteChosen);
    }
    // exec returns when the menu is closed, so the menu can live on the stack.
    menu.exec(global);
}
