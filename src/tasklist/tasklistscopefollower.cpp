/*
 * Gathers a model's change signals into one pass over the scope bar. follow() connects the signals
 * to changed(), which only starts a zero-interval timer. Back in the event loop, the timer runs
 * takeChanges(), which has TaskListScope update the bar and emits choiceEmptied() if that returns
 * false.
 */
#include "tasklist/tasklistscopefollower.h"

#include "models/actionmodel.h"
#include "tasklist/tasklistscope.h"

#include <QTimer>

TaskListScopeFollower::TaskListScopeFollower(KyScopeBar* bar, QObject* parent)
    : QObject(parent)
    , m_bar(bar)
    , m_due(new QTimer(this))
{
    // Starting a running timer restarts it, so ten signals in a row still end in one timeout.
    m_due->setSingleShot(true);
    m_due->setInterval(0);
    connect(m_due, &QTimer::timeout, this, &TaskListScopeFollower::takeChanges);
}

void TaskListScopeFollower::follow(ActionModel* model)
{
    // Otherwise the earlier model would go on starting the timer, and following the same one twice
    // would connect it twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_due->stop();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &TaskListScopeFollower::changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TaskListScopeFollower::changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TaskListScopeFollower::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &TaskListScopeFollower::changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TaskListScopeFollower::changed);
    connect(model, &ActionModel::loaded, this, &TaskListScopeFollower::changed);
    // An empty role list means that any role may have changed, so it counts when the range spans
    // the project column; the two model roles count in whatever column.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // A row's project or its contexts; its other fields offer nothing new.
                const bool projectColumn = topLeft.column() <= KyTaskColumns::ColProjectUid
                    && bottomRight.column() >= KyTaskColumns::ColProjectUid
                    && (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole));
                if (projectColumn || roles.contains(ActionModel::ContextTokensRole)
                    || roles.contains(ActionModel::ShownProjectRole))
                    changed();
            });
}

void TaskListScopeFollower::changed()
{
    m_due->start();
}

void TaskListScopeFollower::takeChanges()
{
    // A list still coming offers its choices once it is in (its loaded() comes here too).
    if (m_model && !m_model->isLoading() && !TaskListScope::followRows(*m_bar, *m_model))
        emit choiceEmptied();
}
