/*
 * Remembers whether the first run is over and shows or hides the overlay accordingly. The setting
 * is read once at construction into m_active, which the later calls keep in step with it.
 * setOverlay has to come before layOverWindow, disableFirstRun and reenableFirstRun, which use the
 * overlay without a null test.
 */
#include "shell/kyfirstrun.h"

#include "output/kytutorialmanager.h"
#include "shell/kyclickhereoverlay.h"
#include "shell/kyfrontwindow.h"
#include "shell/kyfirstrunwelcomewindow.h"

#include <QSettings>

namespace {
const QString kDisabledKey = QStringLiteral("firstRunDialogDisabled");
}

KyFirstRun::KyFirstRun(QWidget* window, KyTutorialManager* tutorial)
    : m_window(window)
    , m_tutorial(tutorial)
{
    QSettings settings;
    // The key's presence counts, not its value: even "0" would mean disabled. Enabling therefore
    // removes the key.
    m_active = !settings.contains(kDisabledKey);
}

void KyFirstRun::setOverlay(KyClickHereOverlay* overlay)
{
    m_overlay = overlay;
    m_overlay->setVisible(m_active);
}

void KyFirstRun::layOverWindow()
{
    m_overlay->setVisible(m_active);
    // Takes the window's size at this moment, so a resize needs another call.
    m_overlay->setGeometry(0, 0, m_window->width(), m_window->height());
    m_overlay->repaint();
}

void KyFirstRun::disableFirstRun()
{
    QSettings settings;
    // Every new task asks for this: once done, there is nothing to write.
    if (!m_active && m_overlay->isHidden() && settings.value(kDisabledKey).toString() == QLatin1String("1"))
        return;
    m_active = false;
    settings.setValue(kDisabledKey, QStringLiteral("1"));
    settings.sync();
    m_overlay->hide();
    m_overlay->repaint();
}

void KyFirstRun::reenableFirstRun()
{
    QSettings settings;
    // Without the key the first run was never disabled, and the overlay is left as it is.
    if (!settings.contains(kDisabledKey))
        return;
    m_active = true;
    settings.remove(kDisabledKey);
    settings.sync();
    m_overlay->show();
    m_overlay->repaint();
}

void KyFirstRun::showWelcomeDialog()
{
    showFirstRunWelcomeDialog();
    // Asked for from this window's Help menu: in front of it, with the keyboard.
    if (firstRunWelcomeWindow && firstRunWelcomeWindow->isVisible())
        KyFrontWindow::show(firstRunWelcomeWindow, m_window);
}

void KyFirstRun::createTutorial(QWidget* parent)
{
    if (m_tutorial)
        m_tutorial->createDatabaseEntries(parent ? parent : m_window, 0);
}

void KyFirstRun::showTutorial()
{
    if (m_tutorial)
        m_tutorial->openTutorial(0);
}
