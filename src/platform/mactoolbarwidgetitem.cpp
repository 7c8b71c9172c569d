/*
 * Lends an existing widget to a toolbar and takes it back without deleting it.
 */
#include "platform/mactoolbarwidgetitem.h"

#include <QWidget>

MacToolbarWidgetItem::MacToolbarWidgetItem(QWidget* widget, QObject* parent)
    : QWidgetAction(parent)
    , m_widget(widget)
{
}

QWidget* MacToolbarWidgetItem::createWidget(QWidget* parent)
{
    // The owner may have destroyed the widget already; with null the toolbar falls back to an
    // ordinary button.
    if (!m_widget)
        return nullptr;
    m_widget->setParent(parent);
    m_widget->setFixedSize(kWidth, kHeight);
    return m_widget;
}

// Replaces the inherited behaviour, which would destroy the widget.
void MacToolbarWidgetItem::deleteWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
}
