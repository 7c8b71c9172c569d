#ifndef NUPROJECTDASHBOARDTILE_H
#define NUPROJECTDASHBOARDTILE_H

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include "models/tasklistparams.h"

class ActionModel;
class NuActionTreeWidget;
class NuListFailureBar;
class QPushButton;

// One tile of the project dashboard: the first five tasks of a project, the
// Inbox or a review list under a header with a close button, the list's name
// and a switch between open ("Next Steps") and completed tasks. Its lists show
// what the protection level unlocked when the tile was made shows.
class NuProjectDashboardTile : public QWidget
{
    Q_OBJECT
public:
    explicit NuProjectDashboardTile(QString uid, QWidget* parent = nullptr, int protectionLevel = 0);
    ~NuProjectDashboardTile() override;

    QString projectUID() const { return m_projectUID; }
    NuActionTreeWidget* taskTree() const { return m_taskTree; }
    QPushButton* nameButton() const { return m_nameButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* toggleButton() const { return m_toggleButton; }
    QWidget* statusStrip() const { return m_statusStrip; }
    // The strip above the rows when the tile's list could be read only in part.
    const NuListFailureBar* listFailureBar() const { return m_failureBar; }
    // "Next Steps" while open tasks show, "Completed" while completed ones do.
    QString mode() const;

    // A list identifier shown as a button caption: "&" stays itself.
    static QString captionFor(const QString& name);
    // The strip's colour for a list status (0 green, 1 yellow, 2 red, else grey).
    static QString statusStyleSheet(int status);

signals:
    void removeProjectFromDashboard(QString projectuid);
    void goToProjectRequested(QString projectuid);
    void selectionChangeRequested(QString itemuid);
    void toggleQuickLookRequested();

public slots:
    void toggleButtonClicked();
    void labelButtonClicked();
    void closeButtonClicked();
    void itemSelectionChanged(QModelIndex qmi);
    void toggleQuickLookSelected();

private:
    ActionModel* makeModel(TaskListParams::CompletedFilter completedFilter) const;
    // Shows model in the tree; the model it replaces is freed.
    void showModel(ActionModel* model);

    QPushButton* m_nameButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_toggleButton = nullptr;
    QWidget* m_statusStrip = nullptr;
    NuActionTreeWidget* m_taskTree = nullptr;
    NuListFailureBar* m_failureBar = nullptr;
    QString m_projectUID;
    int m_protectionLevel = 0;
    ActionModel* m_model = nullptr;
};

#endif // NUPROJECTDASHBOARDTILE_H
