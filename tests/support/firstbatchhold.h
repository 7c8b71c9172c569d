#ifndef FIRSTBATCHHOLD_H
#define FIRSTBATCHHOLD_H

#include "models/actionmodel.h"
#include "models/stagedlistload.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

// Keeps a model's staged load coming after its first batch, however the threads run,
// until released. The load tells the model of each batch by a queued call, and calls
// that waited together are all delivered in one pass of the event loop: when the
// window's thread is held for the whole read, the pass that brings the first batch
// would take every other one too and end the load. The hold keeps back the calls that
// come after the first batch and hands them on, in order, when released.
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
        m_firstIn = model->rowCount() > 0;
        m_load->installEventFilter(this);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { m_firstIn = true; });
    }
    ~FirstBatchHold() override { release(); }

    // Calls kept back so far.
    int held() const { return m_held; }

    void release()
    {
        if (!m_load)
            return;
        m_load->removeEventFilter(this);
        for (; m_held > 0; --m_held) {
            QMetaObject::invokeMethod(
                m_load.data(), [load = m_load] {
                    if (load)
                        emit load->progressed();
                },
                Qt::QueuedConnection);
        }
        m_load = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_load || event->type() != QEvent::MetaCall || !m_firstIn)
            return false;
        ++m_held;
        return true;
    }

private:
    QPointer<StagedListLoad> m_load;
    bool m_firstIn = false;
    int m_held = 0;
};

#endif // FIRSTBATCHHOLD_H
