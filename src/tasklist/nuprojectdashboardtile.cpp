/*
 * Builds a small panel for one list: header buttons, a coloured status strip, a failure strip and
 * a task tree, fed by one ActionModel that the tile owns. The toggle button swaps that model for a
 * fresh one with the other set of tasks, and its caption is the sole record of which set is on
 * show. Each model comes from makeModel and goes through showModel before the one it replaces is
 * released. Clicks on the name, the close button and the rows leave as signals with a uid, for the
 * dashboard to act on.
 */
#include "tasklist/nuprojectdashboardtile.h"

#include "models/actionmodel.h"
#include "storage/dbhandler.h"
#include "storage/kyink.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nulistfailurebar.h"
#include "widgets/nutaskrowfonts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace {
const QString kNextSteps = QStringLiteral("Next Steps");
const QString kCompleted = QStringLiteral("Completed");
const QString kHoverColor = QStringLiteral("#3399FF");
} // namespace

NuProjectDashboardTile::NuProjectDashboardTile(QString uid, QWidget* parent, int protectionLevel)
    : QWidget(parent), m_projectUID(uid), m_protectionLevel(protectionLevel)
{
    setStyleSheet(QStringLiteral(
        "QTreeView {border: 0px; background: white; selection-background-color: rgba(0,0,0,0)} "
        "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings, "
        "QTreeView::branch {border-image: none; image: none;}"));

    // Sizes in pixels, as on the Mac, so that "Next Steps" fits its button; the
    // name is set heavier than the bold of the small font.
    const QFont nameFont = NuTaskRowFonts::rowFont(QStringLiteral("Helvetica Neue"), 14, QFont::Black);
    const QFont smallFont = NuTaskRowFonts::rowFont(QStringLiteral("Helvetica Neue"), 10, QFont::Bold);
    // The header is white in any theme; its captions take the ink of white.
    const QString buttonStyle = QStringLiteral("QPushButton {background-color: white; border: 0px; color: %1;} "
                                               "QPushButton:hover {color:")
                                    .arg(KyInk::on(Qt::white).name())
        + kHoverColor + QStringLiteral(";}");

    // Made before the widgets, because the name button and the status strip below ask it for the
    // project's name and status.
    m_model = makeModel(TaskListParams::OpenTasks);

    m_closeButton = new QPushButton(QStringLiteral("X"));
    m_closeButton->setFont(smallFont);
    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet(buttonStyle);
    m_closeButton->setFixedSize(20, 25);
    connect(m_closeButton, &QPushButton::clicked, this, &NuProjectDashboardTile::closeButtonClicked);

    m_nameButton = new QPushButton;
    m_nameButton->setStyleSheet(QStringLiteral("QPushButton {padding: 4px; background-color: white; border: 0px; "
                                               "color: rgb(20,20,20);} QPushButton:hover {color:")
                                + kHoverColor + QStringLiteral(";}"));
    m_nameButton->setFlat(true);
    m_nameButton->setFont(nameFont);
    m_nameButton->setText(captionFor(m_model->getProjectNameForProjectUID(uid)));
    m_nameButton->setFixedHeight(25);
    m_nameButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_nameButton, &QPushButton::clicked, this, &NuProjectDashboardTile::labelButtonClicked);

    m_toggleButton = new QPushButton(kNextSteps);
    m_toggleButton->setFont(smallFont);
    m_toggleButton->setFlat(true);
    m_toggleButton->setStyleSheet(buttonStyle);
    // 60 pixels hold either caption in the Mac font; a wider fallback font gets
    // the room it needs instead of a clipped caption.
    const QFontMetrics metrics(smallFont);
    // Both captions are measured, so the button keeps its size when toggled: a widest caption of
    // 50 gives max(60, 54) = 60, one of 70 gives 74.
    const int caption = qMax(metrics.horizontalAdvance(kNextSteps), metrics.horizontalAdvance(kCompleted));
    m_toggleButton->setFixedSize(qMax(60, caption + 4), 25);
    connect(m_toggleButton, &QPushButton::clicked, this, &NuProjectDashboardTile::toggleButtonClicked);

    auto* spacer = new QWidget;
    spacer->setStyleSheet(QStringLiteral("background-color: white; border: 0px;"));
    // With the close button's 20 pixels this makes 60, the toggle button's usual width, so the
    // name stays centred between equal sides.
    spacer->setFixedSize(40, 25);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(m_closeButton);
    header->addWidget(spacer);
    header->addWidget(m_nameButton);
    header->addWidget(m_toggleButton);

    m_statusStrip = new QWidget;
    m_statusStrip->setFixedHeight(2);
    m_statusStrip->setStyleSheet(statusStyleSheet(m_model->getProjectStatusForProjectUID(uid)));

    m_taskTree = new NuActionTreeWidget;
    // A list read only in part says so above its rows, in the rows' room.
    m_failureBar = new NuListFailureBar;
    // Connected before the first showModel, so that a check made while the model is being set
    // reaches the strip too.
    connect(m_taskTree, &NuActionTreeWidget::shownListChecked, m_failureBar, &NuListFailureBar::showFailureOf);
    m_taskTree->setCurrentProjectUID(QString());
    // Dashboard rows: compact, no empty-list notice, nothing dragged out or dropped in.
    m_taskTree->setCurrentStyle(NuActionTreeDashboardStyle);
    showModel(m_model);
    // Without a minimum height the tree can shrink when the failure strip appears, as the tile's
    // own height is fixed.
    m_taskTree->setMinimumHeight(0);
    m_taskTree->setMaximumHeight(210);
    m_taskTree->setAttribute(Qt::WA_MacShowFocusRect, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header's widgets were made without a parent; adding their layout to the tile's makes
    // them children of the tile, which deletes them.
    layout->addLayout(header);
    layout->addWidget(m_statusStrip);
    layout->addWidget(m_failureBar);
    layout->addWidget(m_taskTree);
    // The header takes 25 and the status strip 2, which leaves 209 for the tree, or for the
    // failure strip and the tree together.
    setFixedHeight(236);

    // A mouse click and the Enter key lead to the same slot; a double click can therefore send the
    // same uid more than once.
    connect(m_taskTree, &NuActionTreeWidget::clicked, this, &NuProjectDashboardTile::itemSelectionChanged);
    connect(m_taskTree, &NuActionTreeWidget::activated, this, &NuProjectDashboardTile::itemSelectionChanged);
    connect(m_taskTree, &NuActionTreeWidget::toggleQuicklook, this, &NuProjectDashboardTile::toggleQuickLookSelected);
}

// The model has no parent, so it is deleted here. The tree is a child widget and outlives this
// body, so it lets go of the model first.
NuProjectDashboardTile::~NuProjectDashboardTile()
{
    m_taskTree->setModel(nullptr);
    delete m_model;
}

QString NuProjectDashboardTile::mode() const
{
    return m_toggleButton->text();
}

// Qt reads a single "&" in a button text as a shortcut mark and does not draw it: "R&D" becomes
// "R&&D", which shows as "R&D".
QString NuProjectDashboardTile::captionFor(const QString& name)
{
    QString caption = name;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString NuProjectDashboardTile::statusStyleSheet(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("background: green;");
    case 1:
        return QStringLiteral("background: yellow;");
    case 2:
        return QStringLiteral("background: red;");
    default:
        return QStringLiteral("background: rgb(128,132,143);");
    }
}

// Each call returns a new model without a parent, on the master connection; the caller has to free
// it. The protection level is the one given to the constructor, so a tile keeps it for life.
ActionModel* NuProjectDashboardTile::makeModel(TaskListParams::CompletedFilter completedFilter) const
{
    TaskListParams tile;
    tile.listUID = m_projectUID;
    tile.kind = TaskListParams::Kind::DashboardTile;
    tile.completedFilter = completedFilter;
    tile.protectionLevel = m_protectionLevel;
    return new ActionModel(QSqlDatabase::database(DBHandler::masterConnectionName()), tile, nullptr);
}

// Setting a model gives a Qt view a new selection model and leaves the old one alive, so the old
// one is fetched beforehand and freed afterwards. The replaced task model is not freed here;
// toggleButtonClicked does that.
void NuProjectDashboardTile::showModel(ActionModel* model)
{
    QItemSelectionModel* oldSelection = m_taskTree->selectionModel();
    m_taskTree->setModel(model);
    // Leaves column 0 as the one on show; done again for each model set.
    for (int column = 1; column < model->columnCount(QModelIndex()); ++column)
        m_taskTree->setColumnHidden(column, true);
    if (oldSelection)
        oldSelection->deleteLater();
}

void NuProjectDashboardTile::toggleButtonClicked()
{
    // The caption names what is on show now, so "Next Steps" means that the click asks for the
    // completed tasks. A changed caption constant must stay the same in both places, since the
    // text itself is compared.
    const bool showCompleted = m_toggleButton->text() == kNextSteps;
    m_toggleButton->setText(showCompleted ? kCompleted : kNextSteps);
    ActionModel* old = m_model;
    m_model = makeModel(showCompleted ? TaskListParams::CompletedTasks : TaskListParams::OpenTasks);
    // The tree moves to the new model before the old one is given up, so it does not point to a
    // model about to be deleted.
    showModel(m_model);
    // The click that asked for the switch may still hold indexes of the old list;
    // it goes with the tile at the latest.
    old->setParent(this);
    old->deleteLater();
}

void NuProjectDashboardTile::labelButtonClicked()
{
    emit goToProjectRequested(m_projectUID);
}

void NuProjectDashboardTile::closeButtonClicked()
{
    // The dashboard takes this tile away in answer; nothing of it is touched after.
    emit removeProjectFromDashboard(m_projectUID);
}

void NuProjectDashboardTile::itemSelectionChanged(QModelIndex qmi)
{
    // An invalid index is passed on as an empty uid, which stands for no selected task.
    if (!qmi.isValid()) {
        emit selectionChangeRequested(QString());
        return;
    }
    // The index may lie in any column, so the uid is read from its own column in the same row.
    // Hiding a column concerns the view alone; the model still answers for it.
    emit selectionChangeRequested(qmi.sibling(qmi.row(), KyTaskColumns::ColUid).data(Qt::DisplayRole).toString());
}

void NuProjectDashboardTile::toggleQuickLookSelected()
{
    emit toggleQuickLookRequested();
}
