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

    ModelUnderTest(QSqlDatabase db, const QString& listUID, int completedFilter = 1)
        : model(new ActionModel(db, listUID, 0, QString(), QDateTime(), QDateTime(), 7, completedFilter, 0,
                                QString(), QString(), 0, 5))
        , tester(new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest))
    {
    }
    ActionModel* operator->() const { return model.get(); }
};

#endif // MODELUNDERTEST_H
