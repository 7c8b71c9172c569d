/*
 * Base window for pickers that show a QML panel in a small frameless pop-over.
 * createPropertiesView builds the view, calls the virtual hooks for properties and size, and then
 * loads the panel or leaves it waiting. After that, show() publishes the direction and changeEvent
 * keeps the panel told whether its window is active.
 */
#include "nupickerpopover.h"

#include <QEvent>
#include <QQmlContext>
#include <QQuickWidget>
#include <QVBoxLayout>

#include "panels/nupanelhost.h"
#include "storage/kydebug.h"

NuPickerPopOver::NuPickerPopOver(QWidget* parent)
    : QWidget(parent)
    , m_view(nullptr)
    , m_direction(NuPickerPopDown)
{
}

NuPickerPopOver::~NuPickerPopOver()
{
    // The QWidget version is called directly, so destruction does not activate the master widget
    // as hide() would.
    QWidget::setVisible(false);
}

void NuPickerPopOver::initPropertiesForQML()
{
    setPanelProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setPanelProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), 0);
    setPanelProperty(QStringLiteral("qtPickerDirection"), int(m_direction));
}

QSize NuPickerPopOver::sizeForPopOver()
{
    return QSize(400, 255);
}

void NuPickerPopOver::createPropertiesView(QString fileName)
{
    m_view = NuPanelHost::createView();
    // Comes before loading, so the names are parked on the view and already exist when the panel's
    // bindings first run.
    initPropertiesForQML();
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    resize(sizeForPopOver());
    // A window of its own before its view joins it (see NuCollectionDetailsInspector).
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    setLayout(layout);

    NuPanelHost::loadPanelWhenNeeded(m_view, fileName);

    m_view->setWindowFlags(m_view->windowFlags() | Qt::FramelessWindowHint);
    // Changing window flags hides a widget, so the view is made visible again. Its Show event
    // arrives when the pop-over itself is shown, which is when a waiting panel loads.
    m_view->setVisible(true);
    NuPanelHost::makeTransparent(this, m_view);
    setFocusPolicy(Qt::ClickFocus);
}

void NuPickerPopOver::setPanelProperty(const QString& name, const QVariant& value)
{
    // Without a view the value is dropped, as for a change event that arrives before
    // createPropertiesView.
    if (m_view)
        NuPanelHost::setContextProperty(m_view, name, value);
}

bool NuPickerPopOver::invokePanelMethod(const char* method)
{
    return NuPanelHost::invokeRootMethod(m_view, method);
}

void NuPickerPopOver::setMasterWidget(QWidget* widget)
{
    m_masterWidget = widget;
}

void NuPickerPopOver::setPickerDirection(NuPickerPopDirection direction)
{
    m_direction = direction;
}

void NuPickerPopOver::show()
{
    // setPickerDirection just stores its value, so the panel learns of a change here, before it
    // appears.
    setPanelProperty(QStringLiteral("qtPickerDirection"), int(m_direction));
    QWidget::setVisible(true);
}

void NuPickerPopOver::hide()
{
    NuPanelHost::hideToMaster(this, m_masterWidget);
}

void NuPickerPopOver::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        setPanelProperty(QStringLiteral("qtWindowGotFocus"),
                         isActiveWindow() ? QStringLiteral("1") : QStringLiteral("0"));
}
