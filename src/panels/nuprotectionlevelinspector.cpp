/*
 * Presets a QML level panel and passes the level it reports to a line edit. Values go in through
 * loadValues as panel properties and come back through the slot protectionLevelSelected, with
 * m_loading telling a preset from a pick.
 */
#include "panels/nuprotectionlevelinspector.h"

#include <QLineEdit>

NuProtectionLevelInspector::NuProtectionLevelInspector(QWidget* parent)
    : NuPickerPopOver(parent)
    , m_level(0)
    , m_loading(false)
{
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides.
    createPropertiesView(QStringLiteral("NuProtectionLevelPicker.qml"));
}

void NuProtectionLevelInspector::initPropertiesForQML()
{
    // The panel learns its direction only with the first show.
    m_loading = true;
    setPanelProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setPanelProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtProtectionLevel"), QString());
    m_loading = false;
}

QSize NuProtectionLevelInspector::sizeForPopOver()
{
    return QSize(360, 96);
}

void NuProtectionLevelInspector::setAssociatedLineEdit(QLineEdit* lineEdit)
{
    m_lineEdit = lineEdit;
}

void NuProtectionLevelInspector::setSelectedProtectionLevel(const QModelIndex& index, int level)
{
    Q_UNUSED(index);
    m_level = level;
    loadValues();
}

void NuProtectionLevelInspector::loadValues()
{
    m_loading = true;
    // The -1 makes the later write of m_level a change of value even when the same level, say 2,
    // is preset twice.
    setPanelProperty(QStringLiteral("qtProtectionLevel"), -1);
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtProtectionLevel"), m_level);
    invokePanelMethod("onPresetValuesCompleted");
    m_loading = false;
}

void NuProtectionLevelInspector::protectionLevelSelected(int level)
{
    // A report during a preset must not overwrite the field; a pick of 3 afterwards writes "3".
    // m_level keeps the last preset either way.
    if (m_lineEdit && !m_loading)
        m_lineEdit->setText(QString::number(level));
    emit protectionLevelChanged();
}
