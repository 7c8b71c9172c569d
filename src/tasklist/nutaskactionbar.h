#ifndef NUTASKACTIONBAR_H
#define NUTASKACTIONBAR_H

#include <QWidget>

class KyActionBarButton;
class QHBoxLayout;
class TaskListParams;

// The dark row of buttons at the foot of the task pane: Add Task, the completed and
// structure toggles, Authorize, Share, Delete and Preview, with blank buttons filling
// the gaps. It shows the state of the list; the pane wires the buttons to its commands.
class NuTaskActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit NuTaskActionBar(QWidget* parent = nullptr);

    QHBoxLayout* buttonRow() const { return m_row; }
    KyActionBarButton* addButton() const { return m_add; }
    KyActionBarButton* completedButton() const { return m_completed; }
    KyActionBarButton* structureButton() const { return m_structure; }
    KyActionBarButton* authorizeButton() const { return m_authorize; }
    KyActionBarButton* shareButton() const { return m_share; }
    KyActionBarButton* deleteButton() const { return m_delete; }
    KyActionBarButton* previewButton() const { return m_preview; }

    // The toggles' labels and pictures say what pressing them does to this list.
    void showFilters(const TaskListParams& params);
    // The commands that apply to the shown list.
    void offerCommands(bool completed, bool structure, bool share);
    // Add and Delete only where they can act.
    void offerEdits(bool add, bool remove);
    // The lock picture of a protection level (0 to 5, 99); other levels keep the picture.
    void showLockLevel(int level);
    // The width at which every button still shows its picture.
    int leastWidth() const;

private:
    QHBoxLayout* m_row = nullptr;
    KyActionBarButton* m_add = nullptr;
    KyActionBarButton* m_completed = nullptr;
    KyActionBarButton* m_structure = nullptr;
    KyActionBarButton* m_authorize = nullptr;
    KyActionBarButton* m_share = nullptr;
    KyActionBarButton* m_delete = nullptr;
    KyActionBarButton* m_preview = nullptr;
};

#endif // NUTASKACTIONBAR_H
