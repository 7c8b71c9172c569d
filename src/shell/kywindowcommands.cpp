#include "shell/kywindowcommands.h"

#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "output/kyimportmanager.h"
#include "output/kyprintmanager.h"
#include "output/kysendmessage.h"
#include "panels/kyhelpviewer.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "platform/kyosxsupport.h"
#include "shell/kyaboutdialog.h"
#include "shell/kyfrontwindow.h"
#include "shell/kymainwindowactions.h"
#include "shell/kypagesetup.h"
#include "shell/kywindowcloser.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QUrl>

KyWindowCommands::KyWindowCommands(MainWindow* window)
    : m_window(window)
{
    m_actions = KyMainWindowActions::create(this, this);
}

void KyWindowCommands::about()
{
    auto* box = new KyAboutDialog(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    KyFrontWindow::show(box, m_window);
}

void KyWindowCommands::closeActiveWindow()
{
    // A menu click makes the main window active, but a window kept above it
    // (the preferences) is still the one in front.
    if (QWidget* active = QApplication::activeWindow())
        if (QWidget* front = KyWindowCloser::instance()->frontWindow(active))
            front->close();
}

namespace {
// The floating panels use their own show() and hide().
template <typename Panel>
void toggleShown(Panel* panel)
{
    if (panel->isVisible())
        panel->hide();
    else
        panel->show();
}
} // namespace

void KyWindowCommands::togglePropsWindow()
{
    toggleShown(m_window->attachmentsPreview());
}

void KyWindowCommands::toggleCollectionDetailsEditor()
{
    toggleShown(m_window->inspector());
}

void KyWindowCommands::import()
{
    if (KyImportManager* manager = m_window->importManager()) {
        manager->setDialogParent(m_window);
        manager->startImport();
    }
}

void KyWindowCommands::printPageSetup()
{
    KyPageSetup::show(m_window);
}

void KyWindowCommands::print()
{
    KyPrintManager* printer = m_window->printManager();
    printer->setActionModel(m_window->actionDock()->actionModel());
    // Window-modal: it blocks the window that asked, so it must be in front of it.
    KyFrontWindow::belongTo(printer, m_window);
    printer->showPrintPreview();
    printer->raise();
    printer->activateWindow();
}

void KyWindowCommands::toggleProjectDock()
{
    QDockWidget* dock = m_window->projectDockWidget();
    dock->setVisible(!dock->isVisible());
    m_actions.value(QStringLiteral("showLibrary"))->setChecked(dock->isVisible());
}

void KyWindowCommands::viewShowFullScreenTriggered()
{
    if (m_window->hasFullScreenSupport())
        m_window->osxSupport()->toggleFullScreenMode();
}

void KyWindowCommands::showHelpContents()
{
    KyHelpViewer* viewer = m_window->helpViewer();
    KyFrontWindow::belongTo(viewer, m_window);
    viewer->openViewerWithFile(QStringLiteral("index.html"));
}

void KyWindowCommands::showOnlineManual()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon/manual")));
}

void KyWindowCommands::showKeyboardShortcuts()
{
    KyHelpViewer* viewer = m_window->helpViewer();
    KyFrontWindow::belongTo(viewer, m_window);
    viewer->openViewerWithFile(QStringLiteral("shortcutsmac.html"));
}

void KyWindowCommands::openEmailToContactUs()
{
    KySendMessage message;
    message.addRecipient(QStringLiteral("support@calverin.example"));
    message.addSubject(MainWindow::tr("Merivon for Windows Support Request"));
    message.addTextBody(MainWindow::tr("Hi Merivon Support Team,\n\nI have some questions/comments about Merivon:\n\n"));
    message.sendMessage();
}

void KyWindowCommands::openEmailToRecommendUs()
{
    KySendMessage message;
    message.addSubject(MainWindow::tr("Your Invitation to Merivon!"));
    message.addTextBody(MainWindow::tr("\nCheck out this new tool I found - it is easy to use and really helps you "
                                       "Merivon your stuff! \nAnd it's available for iPhone, iPad, Windows and "
                                       "Mac!\n\n\nGet it from ")
                        + QStringLiteral("https://calverin.example/merivon"));
    message.sendMessage();
}

void KyWindowCommands::showOnlineSupportSystem()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon/support")));
}

void KyWindowCommands::attachmentsChangedForUID(const QString& uid)
{
    Q_UNUSED(uid);
    // The rows' attachment marks come from the list's decorations, which are read again first.
    if (ActionModel* tasks = m_window->actionDock()->actionModel())
        tasks->reloadRowDecorations();
    m_window->taskTree()->viewport()->update();
}

void KyWindowCommands::showWheelMenu()
{
    showWheelMenuUnder(qobject_cast<QWidget*>(sender()));
}

void KyWindowCommands::showWheelMenuUnder(QWidget* button)
{
    if (!button)
        return;
    const QPoint point = button->mapToGlobal(QPoint(0, button->height() - 1));
    m_window->libraryTree()->showContextMenu(point, true);
}
