#include "models/stagedbatchmerge.h"

#include "models/actionmodel.h"
#include "models/taskrowdecorationtracker.h"
#include "models/tasktreewalk.h"

void StagedBatchMerge::insert(StagedListLoad::Batch& batch)
{
    ActionModel& model = m_model;
    // Rows read before a change that has reached the rows already shown are read again.
    const QStringList changed = model.m_changedWhileLoading.isEmpty()
        ? QStringList() : TaskTreeWalk::rowUIDsIn(batch.rows, model.m_changedWhileLoading);
    model.m_rowDecorations->adoptForNextRows(std::move(batch.decorations));
    const QList<Taskling*> inserted = model.m_addedWhileLoading.isEmpty() ? QList<Taskling*>() : batch.rows;
    int at = model.m_rootItem->childCount() - model.m_rowsAddedWhileLoading;
    model.beginInsertRows(QModelIndex(), at, at + int(batch.rows.size()) - 1);
    for (Taskling* node : std::as_const(batch.rows)) {
        model.m_nestedRows = model.m_nestedRows || node->childCount() > 0;
        model.m_rootItem->insertChild(at++, node);
    }
    batch.rows.clear();
    model.endInsertRows();
    // Taken out again after the insertion, as rows go: their counts of projects and
    // contexts, and the first rows of each, stay right.
    if (!inserted.isEmpty())
        takeRowsAddedMeanwhile(inserted);
    if (!changed.isEmpty()) {
        // Rows of these tasks shown before may have been counted under other links.
        model.m_rowDecorations->recountContexts();
        model.followTasks(changed);
    }
}

void StagedBatchMerge::takeRowsAddedMeanwhile(const QList<Taskling*>& batchRows)
{
    const QSet<QString>& added = m_model.m_addedWhileLoading;
    // The batch's rows of those tasks, outermost only (rows below one go with it).
    QList<Taskling*> again;
    for (Taskling* top : batchRows) {
        if (added.contains(top->text(KyTaskColumns::ColUid))) {
            again << top;
            continue;
        }
        top->forEachDescendant([&added, &again](KyTreeNode* below) {
            auto* node = static_cast<Taskling*>(below);
            if (!added.contains(node->text(KyTaskColumns::ColUid)))
                return true;
            for (KyTreeNode* above = node->parentNode(); above; above = above->parentNode()) {
                if (again.contains(static_cast<Taskling*>(above)))
                    return true;
            }
            again << node;
            return true;
        });
    }
    // The last first, so that the places of those before stay.
    for (qsizetype i = again.size() - 1; i >= 0; --i) {
        const QModelIndex row = m_model.indexForNode(again.at(i));
        m_model.takeRows(row.row(), 1, row.parent());
    }
}
