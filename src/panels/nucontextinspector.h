#ifndef NUCONTEXTINSPECTOR_H
#define NUCONTEXTINSPECTOR_H

#include <QPersistentModelIndex>
#include <QPointer>

#include "panels/nupickerpopover.h"

class ActionModel;
class ContextModel;

// The context pop-over of a context token field: all contexts, marked where the task holds
// them in one role. A toggle goes to the database at once through the published context
// model; the picker then has the task's row refreshed and reports the context.
class NuContextInspector : public NuPickerPopOver
{
    Q_OBJECT
public:
    explicit NuContextInspector(QWidget* parent = nullptr);

    void initPropertiesForQML() override;
    QSize sizeForPopOver() override;

    void setModel(ActionModel* model);
    ActionModel* model() const;
    void setSelectedTaskForContextType(const QModelIndex& index, QString taskUID, QString contextType);
    void loadValues();

    QString taskUID() const { return m_taskUID; }
    QString contextType() const { return m_contextType; }
    // The context model the panel shows now.
    ContextModel* contextModel() const;

public slots:
    void setContextModelNeedsRefreshWithType(QString contextType);
    // The panel has written a link of the context with this uid; the counts follow
    // that write through the change feed.
    void contextAssignmentChanged(QString uid);

private:
    QString m_taskUID;
    QString m_contextType;
    // Persistent: once the task list is rebuilt with a new task model the row reads invalid
    // and nothing is refreshed through the old model.
    QPersistentModelIndex m_taskRow;
    QPointer<ActionModel> m_taskModel;
    QPointer<ContextModel> m_contextModel;
    bool m_loading;
};

#endif // NUCONTEXTINSPECTOR_H
