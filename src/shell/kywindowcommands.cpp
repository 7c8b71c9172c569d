/*
 * Carries out the window's menu and button commands by passing them to the objects in m_parts.
 * Only the pointers are copied, so those objects must live as long as the commands are used.
 * Except for the import manager, a part is used without a null check and must be set before its
 * command runs. Help and print windows are tied to m_parts.window before they open, so that they
 * come up in front of it.
 */
#include "shell/kywindowcommands.h"

#include "library/nuprojectdockwidget.h"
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
#include "shell/kycommandlookup.h"
#include "shell/kyfrontwindow.h"
#include "shell/kypagesetup.h"
#include "shell/kywindowcloser.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QUrl>

KyWindowCommands::KyWindowCommands(const Parts& parts)
    : m_parts(parts)
{
}

void KyWindowCommands::about()
{
    auto* box = new KyAboutDialog(nullptr);
    // The box has no parent to delete it, so it frees itself when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    KyFrontWindow::show(box, m_parts.window);
}

void KyWindowCommands::quit()
{
    // The windows close first, so that their close handlers have run before the program is told to
    // end.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

// With the preferences above the main window, the first use closes the preferences and the next
// one the main window. Nothing closes when no window of the program is active.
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
    // A template, because show() and hide() are not virtual in QWidget: through a QWidget pointer
    // a panel's own versions would be passed over.
    if (panel->isVisible())
        panel->hide();
    else
        panel->show();
}
} // namespace

void KyWindowCommands::togglePropsWindow()
{
    toggleShown(m_parts.preview);
}

void KyWindowCommands::toggleCollectionDetailsEditor()
{
    toggleShown(m_parts.inspector);
}

void KyWindowCommands::import()
{
    if (KyImportManager* manager = m_parts.importManager) {
        // Set before the import starts, as startImport() is given no window itself.
        manager->setDialogParent(m_parts.window);
        manager->startImport();
    }
}

void KyWindowCommands::printPageSetup()
{
    KyPageSetup::show(m_parts.window);
}

void KyWindowCommands::print()
{
    KyPrintManager* printer = m_parts.printManager;
    // Handed over at each print, before the preview opens, so that it works on the model the pane
    // has at that moment.
    printer->setActionModel(m_parts.pane->actionModel());
    // Window-modal: it blocks the window that asked, so it must be in front of it.
    KyFrontWindow::belongTo(printer, m_parts.window);
    printer->showPrintPreview();
    printer->raise();
    printer->activateWindow();
}

void KyWindowCommands::toggleProjectDock()
{
    QDockWidget* dock = m_parts.libraryDock;
    dock->setVisible(!dock->isVisible());
    // Read back from the dock, not assumed: isVisible() stays false while the window around the
    // dock is hidden, and the mark then stays off.
    m_parts.commands->action("showLibrary")->setChecked(dock->isVisible());
}

void KyWindowCommands::viewShowFullScreenTriggered()
{
    if (KyOSXSupport::hasFullScreenSupport())
        m_parts.fullScreen->toggleFullScreenMode();
}

void KyWindowCommands::showHelpContents()
{
    // One viewer serves both the contents and the shortcuts page, so opening either uses the same
    // object.
    KyHelpViewer* viewer = m_parts.helpViewer;
    KyFrontWindow::belongTo(viewer, m_parts.window);
    viewer->openViewerWithFile(QStringLiteral("index.html"));
}

void KyWindowCommands::showOnlineManual()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon/manual")));
}

void KyWindowCommands::showKeyboardShortcuts()
{
    KyHelpViewer* viewer = m_parts.helpViewer;
    KyFrontWindow::belongTo(viewer, m_parts.window);
    viewer->openViewerWithFile(QStringLiteral("shortcutsmac.html"));
}

void KyWindowCommands::openEmailToContactUs()
{
    KySendMessage message;
    message.addRecipient(QStringLiteral("support@calverin.example"));
    message.addSubject(tr("Merivon for Windows Support Request"));
    message.addTextBody(tr("Hi Merivon Support Team,\n\nI have some questions/comments about Merivon:\n\n"));
    message.sendMessage();
}

void KyWindowCommands::openEmailToRecommendUs()
{
    // No recipient is added, unlike in the support mail: only the user knows whom to invite.
    KySendMessage message;
    message.addSubject(tr("Your Invitation to Merivon!"));
    // The address is joined on after the translated text, so a translation cannot change it.
    message.addTextBody(tr("\nCheck out this new tool I found - it is easy to use and really helps you "
                                       "Merivon your stuff! \nAnd it's available for iPhone, iPad, Windows and "
                                       "Mac!\n\n\nGet it from ")
                        + QStringLiteral("https://calverin.example/merivon"));
    message.sendMessage();
}

void KyWindowCommands::showOnlineSupportSystem()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon/support")));
}

// The reload takes no uid, so a change to one task's attachments reads the decorations of the
// whole list again.
void KyWindowCommands::attachmentsChangedForUID(const QString& uid)
{
    Q_UNUSED(uid);
    // The rows' attachment marks come from the list's decorations, which are read again first.
    if (ActionModel* tasks = m_parts.pane->actionModel())
        tasks->reloadRowDecorations();
    // The rows are painted on the viewport, so the update is asked of it and not of the tree
    // widget.
    m_parts.pane->actionTreeWidget()->viewport()->update();
}

void KyWindowCommands::showWheelMenu()
{
    // sender() is null when this is called directly and not by a signal; nothing opens then. Code
    // that holds the button calls showWheelMenuUnder() instead.
    showWheelMenuUnder(qobject_cast<QWidget*>(sender()));
}

void KyWindowCommands::showWheelMenuUnder(QWidget* button)
{
    if (!button)
        return;
    // The left end of the button's last pixel row, in screen coordinates: a button 24 high gives
    // the local point (0, 23).
    const QPoint point = button->mapToGlobal(QPoint(0, button->height() - 1));
    m_parts.library->projectTreeWidget()->showContextMenu(point, true);
}
