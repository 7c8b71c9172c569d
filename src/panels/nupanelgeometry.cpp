/*
 * Keeps one panel's geometry in QSettings, using an event filter on the panel to learn whether it
 * was shown.
 */
#include "panels/nupanelgeometry.h"

#include "panels/kywindowplacement.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

// Parented to the panel, so the panel's destruction also deletes this object.
NuPanelGeometry::NuPanelGeometry(QWidget* panel, const QString& settingsKey, const QSize& least)
    : QObject(panel)
    , m_panel(panel)
    , m_key(settingsKey)
    , m_least(least)
{
    panel->installEventFilter(this);
}

bool NuPanelGeometry::restore()
{
    const QVariant saved = QSettings().value(m_key);
    return saved.isValid() && KyWindowPlacement::restore(m_panel, saved.toByteArray(), m_least);
}

void NuPanelGeometry::save() const
{
    if (m_shown)
        QSettings().setValue(m_key, m_panel->saveGeometry());
}

bool NuPanelGeometry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Show)
        m_shown = true;
    // False lets the event travel on to the panel.
    return false;
}
