#ifndef NUTASKTREEINPUT_H
#define NUTASKTREEINPUT_H

#include <QElapsedTimer>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QObject>
#include <QPoint>

#include "tasklist/nutaskrowregions.h"

class NuTaskTreeView;
class NuTaskCommands;
class QKeyEvent;
class QMouseEvent;

// What the task tree does with the mouse, the keys and its context menu: presses
// on the parts of a row change the task at once (completion, priority, type, flag,
// project), a slow click or a double click opens the row editor, and the keys
// delete, edit, preview and move. The tree hands its events here, does what the
// answer leaves to it, and announces what the signals below report.
class NuTaskTreeInput : public QObject
{
    Q_OBJECT
public:
    // What is left to the tree once an event was handled here.
    enum Outcome {
        Done,
        ViewHandles,    // the view's own handling of the event
        RevertEditor    // the open editor closes without saving
    };

    NuTaskTreeInput(NuTaskTreeView* tree, NuTaskCommands* commands);

    Outcome mousePress(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void mouseDoubleClick(QMouseEvent* event);
    Outcome keyPress(QKeyEvent* event);
    // After the view handled a key passed on to it.
    void viewHandledKey(QKeyEvent* event);
    // point is in viewport coordinates, or global ones from the action wheel.
    void showContextMenu(const QPoint& point, bool actionWheelClicked);
    // Makes the row current and opens its editor with the title selected.
    void edit(const QModelIndex& index);

    // Where the last press, release or double click happened (a drag starts from it).
    QPoint mouseDownPos() const { return m_mouseDownPos; }

signals:
    // A row was chosen by a click or a key (invalid: none).
    void rowChosen(const QModelIndex& row);
    // A row was double-clicked, or clicked slowly, to open its editor.
    void rowOpened(const QModelIndex& row);
    // The context menu's row became current.
    void rowActivated(const QModelIndex& row);
    // A click on a row's project name.
    void projectRequested(const QString& projectUID);
    void previewToggled();
    // Escape with no editor of the current row open.
    void escapePressed();
    // The context menu's Delete entry was chosen.
    void deleteChosen();
    // The context menu's Go to Project and Add entries.
    void goToProjectChosen();
    void newItemAsAction();
    void newItemAsInformation();
    void newItemAsDecision();

private:
    bool isDashboard() const;
    bool isCurrentRow(const QModelIndex& index) const;
    bool pressOnRowPart(NuTaskRowRegions::Region region, const QPersistentModelIndex& index, bool wasCurrent,
                        QMouseEvent* event);
    // Makes a row current, saving an editor open on another row first.
    void selectRow(const QModelIndex& index);
    void writeValue(const QModelIndex& row, int column, int value);

    NuTaskTreeView* m_tree;
    NuTaskCommands* m_commands;
    QPoint m_mouseDownPos;
    // Runs from a press on the free area of the current row; invalid otherwise.
    QElapsedTimer m_pressTime;
    // The row the last press landed on, and where it lay before the press scrolled it
    // into view (a row cut off at the bottom): the second click of a double click lands
    // where the row was and belongs to it.
    QPersistentModelIndex m_pressedRow;
    QPoint m_pressedRowOrigin;
    // The current row before an arrow key the view moves it by.
    QPersistentModelIndex m_rowBeforeKey;
};

#endif // NUTASKTREEINPUT_H
