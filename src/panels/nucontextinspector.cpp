/*
 * Binds a context picker panel to one task and one context type. A caller sets the action model,
 * then names the task row, uid and type; that resets the panel's input properties and publishes a
 * newly built ContextModel for the pair. When the panel reports a changed link, the task's row is
 * reread and reloaded through the action model.
 */
#include "panels/nucontextinspector.h"

#include <QSqlDatabase>

#include "models/actionmodel.h"
#include "models/contextmodel.h"
#include "storage/dbhandler.h"

NuContextInspector::NuContextInspector(QWidget* parent)
    : NuPickerPopOver(parent)
    , m_loading(false)
{
    // In this constructor's body virtual calls already reach the overrides below, so the base
    // class picks up this picker's own properties and size.
    createPropertiesView(QStringLiteral("NuContextPicker.qml"));
}

void NuContextInspector::initPropertiesForQML()
{
    m_loading = true;
    setPanelProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setPanelProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("contextModel"), QString());
    setPanelProperty(QStringLiteral("qtInputContext"), QString());
    setPanelProperty(QStringLiteral("qtInputContextType"), QString());
    NuPickerPopOver::initPropertiesForQML();
    m_loading = false;
}

QSize NuContextInspector::sizeForPopOver()
{
    return QSize(250, 386);
}

void NuContextInspector::setModel(ActionModel* model)
{
    m_taskModel = model;
}

void NuContextInspector::setSelectedTaskForContextType(const QModelIndex& index, QString taskUID, QString contextType)
{
    m_taskUID = taskUID;
    m_contextType = contextType;
    m_taskRow = QPersistentModelIndex(index);
    loadValues();
}

void NuContextInspector::loadValues()
{
    m_loading = true;
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtInputContext"), QString());
    setPanelProperty(QStringLiteral("qtInputContextType"), m_contextType);
    // Runs after the input properties are set, so the panel's handler sees the new type. A panel
    // still waiting to load is loaded by this call.
    invokePanelMethod("onPresetValuesCompleted");
    setContextModelNeedsRefreshWithType(m_contextType);
    m_loading = false;
}

void NuContextInspector::setContextModelNeedsRefreshWithType(QString contextType)
{
    // Passing false fetches the connection without opening it.
    const QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), false);
    auto* model = new ContextModel(db, m_taskUID, contextType, this, ContextModel::ItemContexts);
    QPointer<ContextModel> previous = m_contextModel;
    m_contextModel = model;
    setPanelProperty(QStringLiteral("contextModel"), QVariant::fromValue<QObject*>(model));
    m_contextType = contextType;
    model->setNeedsRefresh();
    // The panel has let go of the previous model once the new one is published.
    if (previous)
        previous->deleteLater();
}

void NuContextInspector::contextAssignmentChanged(QString)
{
    // The row's model is compared as well, because an index can stay valid in a task model that is
    // no longer the one set here.
    if (m_taskModel && m_taskRow.isValid() && m_taskRow.model() == m_taskModel.data()) {
        // The panel wrote the link itself: the row's pills are read again before it repaints.
        m_taskModel->rereadRowDecorations(m_taskUID);
        m_taskModel->reloadIndex(QModelIndex(m_taskRow));
    }
}

ActionModel* NuContextInspector::model() const
{
    return m_taskModel.data();
}

ContextModel* NuContextInspector::contextModel() const
{
    return m_contextModel.data();
}
