#include "library/nulibrarymenu.h"

#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "storage/kylistids.h"

#include <QMenu>

namespace {

QString cell(const QModelIndex& row, int column)
{
    return row.isValid() ? row.siblingAtColumn(column).data(Qt::DisplayRole).toString() : QString();
}

template <typename Slot>
QAction* entry(QMenu* menu, const QString& text, NuProjectTreeWidget* tree, Slot slot)
{
    QAction* action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, tree, slot);
    return action;
}

template <typename Slot>
QAction* checkEntry(QMenu* menu, const QString& text, bool checked, NuProjectTreeWidget* tree, Slot slot)
{
    QAction* action = entry(menu, text, tree, slot);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

void addEntries(QMenu* menu, NuProjectTreeWidget* tree)
{
    entry(menu, QObject::tr("Add Project"), tree, &NuProjectTreeWidget::addProjectSelected);
    entry(menu, QObject::tr("Add Context"), tree, &NuProjectTreeWidget::addContextSelected);
}

void projectSubmenus(QMenu* menu, NuProjectTreeWidget* tree, const QModelIndex& row)
{
    const QString flagged = cell(row, ProjectItem::FlaggedColumn);
    const QString category = cell(row, ProjectItem::CategoryColumn);
    const QString status = cell(row, ProjectItem::StatusColumn);
    const QString runStatus = cell(row, ProjectItem::RunstatusColumn);
    const auto is = [](const QString& text, const char* value) { return text == QLatin1String(value); };

    QMenu* folder = menu->addMenu(QObject::tr("Folder Type"));
    checkEntry(folder, QObject::tr("Flagged"), is(flagged, "1"), tree,
               &NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging);
    folder->addSeparator();
    checkEntry(folder, QObject::tr("Project"), !is(category, "1") && !is(category, "2"), tree,
               &NuProjectTreeWidget::setSelectedFolderTypeProject);
    checkEntry(folder, QObject::tr("Folder"), is(category, "1"), tree, &NuProjectTreeWidget::setSelectedFolderTypeFolder);
    checkEntry(folder, QObject::tr("Meeting"), is(category, "2"), tree,
               &NuProjectTreeWidget::setSelectedFolderTypeMeeting);

    QMenu* state = menu->addMenu(QObject::tr("Status"));
    checkEntry(state, QObject::tr("Green"), !is(status, "1") && !is(status, "2"), tree,
               &NuProjectTreeWidget::setSelectedFolderStatusGreen);
    checkEntry(state, QObject::tr("Yellow"), is(status, "1"), tree, &NuProjectTreeWidget::setSelectedFolderStatusYellow);
    checkEntry(state, QObject::tr("Red"), is(status, "2"), tree, &NuProjectTreeWidget::setSelectedFolderStatusRed);
    state->addSeparator();
    checkEntry(state, QObject::tr("Active"), !is(runStatus, "1") && !is(runStatus, "2") && !is(runStatus, "3"), tree,
               &NuProjectTreeWidget::setSelectedFolderStatusActive);
    checkEntry(state, QObject::tr("On Hold"), is(runStatus, "1"), tree,
               &NuProjectTreeWidget::setSelectedFolderStatusOnHold);
    checkEntry(state, QObject::tr("Cancelled"), is(runStatus, "2"), tree,
               &NuProjectTreeWidget::setSelectedFolderStatusCancelled);
    checkEntry(state, QObject::tr("Completed"), is(runStatus, "3"), tree,
               &NuProjectTreeWidget::setSelectedFolderStatusCompleted);
}

} // namespace

QMenu* NuLibraryMenu::create(NuProjectTreeWidget* tree, const QModelIndex& row, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QString type = cell(row, ProjectItem::TypeColumn);
    const QString uid = cell(row, ProjectItem::UidColumn);
    if (type == QLatin1String("C")) {
        entry(menu, QObject::tr("Rename"), tree, &NuProjectTreeWidget::editSelectedItem);
        menu->addSeparator();
        addEntries(menu, tree);
        menu->addSeparator();
        entry(menu, QObject::tr("&Delete Context"), tree, &NuProjectTreeWidget::delSelectedItemFromContextMenu);
    } else if (type == QLatin1String("P")) {
        entry(menu, QObject::tr("Rename"), tree, &NuProjectTreeWidget::editSelectedItem);
        menu->addSeparator();
        addEntries(menu, tree);
        menu->addSeparator();
        projectSubmenus(menu, tree, row);
        menu->addSeparator();
        entry(menu, QObject::tr("&Delete Project"), tree, &NuProjectTreeWidget::delSelectedItemFromContextMenu);
    } else if (type == QLatin1String("F")) {
        addEntries(menu, tree);
        menu->addSeparator();
        if (uid == KyListIds::Completed)
            entry(menu, QObject::tr("&Move all Completed to Trash"), tree,
                  &NuProjectTreeWidget::moveAllCompletedToTrashFromContextMenu);
        else if (uid == KyListIds::Deleted)
            entry(menu, QObject::tr("&Empty Trash"), tree, &NuProjectTreeWidget::emptyTrashFromContextMenu);
    } else {
        addEntries(menu, tree);
    }
    return menu;
}
