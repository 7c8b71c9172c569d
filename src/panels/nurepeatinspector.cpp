/*
 * Hands a repeat rule to a QML panel and copies the text the panel reports into a line edit.
 * setSelectedRepeatString stores the rule and loadValues pushes it; repeatStringUpdated is the way
 * back, shut while m_loading is set.
 */
#include "panels/nurepeatinspector.h"

#include <QLineEdit>

NuRepeatInspector::NuRepeatInspector(QWidget* parent)
    : NuPickerPopOver(parent)
    , m_repeat(QStringLiteral("0"))
    , m_loading(false)
{
    createPropertiesView(QStringLiteral("NuRepeatPicker.qml"));
}

void NuRepeatInspector::initPropertiesForQML()
{
    m_loading = true;
    setPanelProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setPanelProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtInputDTSRepeat"), QString());
    // Runs while m_loading is still set, so that a report the panel makes meanwhile leaves the
    // line edit alone.
    NuPickerPopOver::initPropertiesForQML();
    m_loading = false;
}

QSize NuRepeatInspector::sizeForPopOver()
{
    return QSize(250, 380);
}

void NuRepeatInspector::setAssociatedLineEdit(QLineEdit* lineEdit)
{
    m_lineEdit = lineEdit;
}

void NuRepeatInspector::setSelectedRepeatString(const QModelIndex& index, QString repeatString)
{
    Q_UNUSED(index);
    m_repeat = repeatString;
    loadValues();
}

void NuRepeatInspector::loadValues()
{
    m_loading = true;
    // The placeholder differs from a rule such as "0", so presetting the same rule again still
    // changes the property before the panel method runs.
    setPanelProperty(QStringLiteral("qtInputDTSRepeat"), QStringLiteral("-"));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtInputDTSRepeat"), m_repeat);
    invokePanelMethod("onPresetValuesCompleted");
    m_loading = false;
}

void NuRepeatInspector::repeatStringUpdated(QString repeatString)
{
    // The guarded pointer turns null when the line edit is destroyed; later reports are then
    // dropped.
    if (m_lineEdit && !m_loading)
        m_lineEdit->setText(repeatString);
}
