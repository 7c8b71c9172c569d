#ifndef NUPROJECTDASHBOARDWIDGET_H
#define NUPROJECTDASHBOARDWIDGET_H

#include <QString>
#include <QWidget>

class UndoRedoObject;

// The project dashboard page. Not built yet: it shows a plain notice.
class NuProjectDashboardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuProjectDashboardWidget(QWidget* parent = nullptr);

signals:
    void projectDashboardSettingsChanged();
    void goToProjectRequested(QString uid);
    void selectionChanged(QString itemUID);
    void toggleQuickLookRequested();
    void undoableActionTriggered(UndoRedoObject* undoObject);
};

#endif // NUPROJECTDASHBOARDWIDGET_H
