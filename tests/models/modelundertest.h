#ifndef MODELUNDERTEST_H
#define MODELUNDERTEST_H

#include "models/actionmodel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSqlDatabase>

#include <memory>

// A task model of one project list (open tasks, tree, every level shown),
// checked by the item model tester.
struct ModelUnderTest
{
    std::unique_ptr<ActionModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    ModelUnderTest(QSqlDatabase db, const QString& listUID,
                   TaskListParams::CompletedFilter completedFilter = TaskListParams::OpenTasks)
        : model(new ActionModel(db, params(listUID, completedFilter)))
        , tester(new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest))
    {
    }
    static TaskListParams params(const QString& listUID, TaskListParams::CompletedFilter completedFilter)
    {
        TaskListParams p;
        p.listUID = listUID;
        p.completedFilter = completedFilter;
        p.protectionLevel = 5;
        return p;
    }
    ActionModel* operator->() const { return model.get(); }
};

#endif // MODELUNDERTEST_H
