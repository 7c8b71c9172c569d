#ifndef NUPROJECTDASHBOARDWIDGET_H
#define NUPROJECTDASHBOARDWIDGET_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class NuProjectDashboardTile;
class QDropEvent;
class QMimeData;
class QScrollArea;
class UndoRedoObject;

// The project dashboard page: one tile per stored list identifier, two tiles
// a row, in a scroll area. Projects dragged from the library add tiles; a
// tile's close button removes its own.
class NuProjectDashboardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuProjectDashboardWidget(QWidget* parent = nullptr);

    // Rebuilds the tiles from the stored list, at the protection level set last.
    void composeLayout();
    // Tiles follow the unlocked level: a project the level hides gets no tile (it
    // stays in the stored list), the others list what the level shows.
    void setProtectionLevel(int level) { m_protectionLevel = level; }
    void saveDashboardSettings();

    QStringList tileUIDs() const { return m_tileUIDs; }
    QList<NuProjectDashboardTile*> tiles() const;
    QWidget* contentWidget() const { return m_contentWidget; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

    // The project uid a drag carries, empty when it carries none.
    static QString draggedProjectUID(const QMimeData* mime);

signals:
    void projectDashboardSettingsChanged();
    void goToProjectRequested(QString uid);
    void selectionChanged(QString itemUID);
    void toggleQuickLookRequested();
    void undoableActionTriggered(UndoRedoObject* undoObject);

public slots:
    void addProjectToDashboard(QString uid);
    void removeProjectFromDashboard(QString uid);
    void goToProject(QString uid);
    void itemSelectionChanged(QString itemuid);
    void toogleQuickLook();
    void addUndoAction(UndoRedoObject* event);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void checkEvent(QDropEvent* event) const;

    QStringList m_tileUIDs;
    QList<QPointer<NuProjectDashboardTile>> m_tiles;
    QWidget* m_contentWidget = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    int m_protectionLevel = 0;
};

#endif // NUPROJECTDASHBOARDWIDGET_H
