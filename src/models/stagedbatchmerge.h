#ifndef STAGEDBATCHMERGE_H
#define STAGEDBATCHMERGE_H

#include "models/stagedlistload.h"

#include <QList>

class ActionModel;
class Taskling;

// Takes a batch of a staged load into a model's tree in one insertion: before the rows
// added meanwhile, with its decorations, the rows of tasks changed since they were read
// read again. A task added meanwhile shows once, as added, though the reading's snapshot
// may have begun after it was written and brought it too.
class StagedBatchMerge
{
public:
    explicit StagedBatchMerge(ActionModel& model) : m_model(model) {}

    // Takes the batch's rows; the batch keeps none.
    void insert(StagedListLoad::Batch& batch);

private:
    // Takes out the rows of the batch just inserted whose task was added meanwhile.
    void takeRowsAddedMeanwhile(const QList<Taskling*>& batchRows);

    ActionModel& m_model;
};

#endif // STAGEDBATCHMERGE_H
