#ifndef FIRSTBATCHHOLD_H
#define FIRSTBATCHHOLD_H

#include "models/actionmodel.h"
#include "models/stagedlistload.h"

#include <QPointer>

// Keeps a model's staged load coming after its first batch, however the threads run,
// until released. The load tells the model of a batch by its progressed() signal, and
// the model takes one batch for each, asking for the next one in a later pass: once the
// first batch is in the hold blocks the load's signals, so that nothing more is taken,
// and when released it lets them through again and tells the model once more.
class FirstBatchHold : public QObject
{
public:
    // Before the model's first batch comes in, i.e. before any event is processed
    // after the model started its load.
    explicit FirstBatchHold(ActionModel* model)
        : m_load(model ? model->findChild<StagedListLoad*>() : nullptr)
    {
        if (!m_load)
            return;
        // Rows already in count as the first batch.
        if (model->rowCount() > 0)
            hold();
        else
            connect(model, &QAbstractItemModel::rowsInserted, this, &FirstBatchHold::hold);
    }
    ~FirstBatchHold() override { release(); }

    void release()
    {
        if (!m_load)
            return;
        if (m_holding) {
            m_load->blockSignals(false);
            QMetaObject::invokeMethod(
                m_load.data(), [load = m_load] {
                    if (load)
                        emit load->progressed();
                },
                Qt::QueuedConnection);
        }
        m_load = nullptr;
    }

private:
    void hold()
    {
        if (m_load && !m_holding) {
            m_holding = true;
            m_load->blockSignals(true);
        }
    }

    QPointer<StagedListLoad> m_load;
    bool m_holding = false;
};

#endif // FIRSTBATCHHOLD_H
