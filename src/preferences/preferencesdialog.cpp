/*
 * Builds the preferences window: five pages in a stack, chosen by a toolbar, with a hidden list as
 * a second route for choosing a page from code. A toolbar click runs a slot that sets the stack's
 * index directly, while selectPage moves list, stack and toolbar together. The page number, 0 to
 * 4, ties the table, the actions, the slots, the list rows and the stack together, so their orders
 * must agree. The page signals connected here are logged and emitted again, except the request to
 * create a database, which is carried out here.
 */
#include "preferences/preferencesdialog.h"

#include "platform/qtmactoolbar.h"
#include "preferences/cloudpage.h"
#include "preferences/genericpage.h"
#include "preferences/securitypage.h"
#include "preferences/storagepage.h"
#include "preferences/updatepage.h"
#include "storage/kydebug.h"
#include "storage/preferencesdbhandlerlocal.h"
#include "widgets/kyfontfallback.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QListWidget>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
struct PageEntry
{
    const char* text;
    const char* identifier;
    const char* icon;
};
// The position in this table is the page number. A new or moved page also needs its slot, its
// addWidget call and the bounds of 5 changed to match; otherwise a button would open another page
// than its icon shows.
const PageEntry kPages[5] = {
    { QT_TRANSLATE_NOOP("PreferencesDialog", "Generic"), "QtMacTBIdentifierGenericButton",
      ":/Pictomill Desktop/build/SettingsButtonGeneric32.png" },
    { QT_TRANSLATE_NOOP("PreferencesDialog", "Storage"), "QtMacTBIdentifierStorageButton",
      ":/Pictomill Desktop/build/SettingsButtonDatabase32.png" },
    { QT_TRANSLATE_NOOP("PreferencesDialog", "Cloud Sync"), "QtMacTBIdentifierCloudButton",
      ":/Pictomill Desktop/build/SettingsButtonCloud32.png" },
    { QT_TRANSLATE_NOOP("PreferencesDialog", "Update"), "QtMacTBIdentifierUpdateButton",
      ":/Pictomill Desktop/build/SettingsButtonAutoUpdate32.png" },
    { QT_TRANSLATE_NOOP("PreferencesDialog", "Security"), "QtMacTBIdentifierSecurityButton",
      ":/Pictomill Desktop/build/SettingsButtonSecurity32.png" },
};
}

PreferencesDialog::PreferencesDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // Toolbar: one selectable button per page, fixed in place.
    m_toolBar = new QtMacToolBar(this, QStringLiteral("QtPreferencesToolbar"));
    m_toolBar->setAllowsUserCustomization(false);
    // Pointers to the slots in page order, so the loop can wire button n to the slot that shows
    // page n.
    void (PreferencesDialog::*const toolBarSlots[5])() = {
        &PreferencesDialog::toolbarDialogSelectedGeneric, &PreferencesDialog::toolbarDialogSelectedStorage,
        &PreferencesDialog::toolbarDialogSelectedCloud, &PreferencesDialog::toolbarDialogSelectedUpdate,
        &PreferencesDialog::toolbarDialogSelectedSecurity,
    };
    for (int page = 0; page < 5; ++page) {
        m_toolBarActions[page] = m_toolBar->addAction(QIcon(QLatin1String(kPages[page].icon)),
                                                      QLatin1String(kPages[page].text),
                                                      QLatin1String(kPages[page].identifier), true);
        m_toolBarActions[page]->setParent(this);
        connect(m_toolBarActions[page], &QAction::triggered, this, toolBarSlots[page]);
    }
    m_toolBar->showInWindow(this, false);
    m_toolBar->setSelectedItemIdentifier(toolBarIdentifier(0));

    // The page list backs selectPage(); the toolbar is the visible selector.
    m_pageList = new QListWidget(this);
    m_pageList->setViewMode(QListView::IconMode);
    m_pageList->setFlow(QListView::LeftToRight);
    m_pageList->setWrapping(false);
    m_pageList->setMovement(QListView::Static);
    m_pageList->setIconSize(QSize(52, 52));
    m_pageList->setSpacing(0);
    m_pageList->setContentsMargins(0, 0, 0, 0);
    m_pageList->setUniformItemSizes(true);
    m_pageList->setMaximumHeight(58);
    m_pageList->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pageList->hide();

    // Created without a parent; addWidget below makes the stack their parent, which then deletes
    // them.
    m_generalPage = new GenericPage;
    m_storagePage = new StoragePage;
    m_cloudPage = new CloudPage;
    m_securityPage = new SecurityPage;
    m_pages = new QStackedWidget(this);
    // The order of these calls gives each page its index: Update, which has no member, becomes 3
    // and Security 4.
    m_pages->addWidget(m_generalPage);
    m_pages->addWidget(m_storagePage);
    m_pages->addWidget(m_cloudPage);
    m_pages->addWidget(new UpdatePage);
    m_pages->addWidget(m_securityPage);

    const QFont listFont = kyFallbackFont(QStringLiteral("Helvetica"), 10, QFont::Normal);
    for (int page = 0; page < 5; ++page) {
        auto* item = new QListWidgetItem(QIcon(QLatin1String(kPages[page].icon)), tr(kPages[page].text), m_pageList);
        item->setTextAlignment(Qt::AlignHCenter);
        item->setFont(listFont);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(80, 52));
    }
    // Connected after the stack is filled, because setting row 0 runs changePage at once, and that
    // uses m_pages.
    connect(m_pageList, &QListWidget::currentItemChanged, this, &PreferencesDialog::changePage);
    m_pageList->setCurrentRow(0);

    connect(m_generalPage, &GenericPage::reviewSettingsChanged, this, &PreferencesDialog::defaultReviewSettingsChanged);
    connect(m_generalPage, &GenericPage::iconSettingsChanged, this, &PreferencesDialog::defaultIconSettingsChanged);
    connect(m_generalPage, &GenericPage::dropFrameSettingsChanged, this,
            &PreferencesDialog::defaultDropFrameSettingsChanged);
    connect(m_storagePage, &StoragePage::createDatabaseWithPath, this, &PreferencesDialog::createDatabaseWithPath);
    connect(m_storagePage, &StoragePage::defaultDatabaseChanged, this, &PreferencesDialog::defaultDatabaseChanged);
    connect(m_cloudPage, &CloudPage::resetAllTablesRequested, this, &PreferencesDialog::defaultResetAllTablesRequested);
    connect(m_cloudPage, &CloudPage::resetSyncWithPartnerRequested, this,
            &PreferencesDialog::defaultResetSyncWithPartnerRequested);
    connect(m_cloudPage, &CloudPage::fullPushSyncWithCloudRequested, this,
            &PreferencesDialog::defaultFullPushSyncWithCloudRequested);
    connect(m_cloudPage, &CloudPage::syncNowWithCloudRequested, this, &PreferencesDialog::defaultSyncWithCloudRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch factor of 1 gives the pages the extra height; the stretch after them has a
    // factor of 0.
    layout->addWidget(m_pages, 1);
    layout->addStretch();
    layout->addSpacing(12);
    // At least 500 pixels wide, and never narrower than the widest page needs.
    layout->addStrut(500);
    // The bar takes its place now, so the first size of the window leaves room for it.
    layout->setMenuBar(m_toolBar->toolBar());

    setWindowTitle(tr("Preferences"));
    // On macOS Qt maps Ctrl to the Command key, so there this is Command+M.
    auto* minimize = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
    connect(minimize, &QShortcut::activated, this, &QWidget::showMinimized);
}

QString PreferencesDialog::toolBarIdentifier(int page)
{
    return (page >= 0 && page < 5) ? QLatin1String(kPages[page].identifier) : QString();
}

// The action stays the dialog's; a page number outside 0 to 4 gives null, so callers must check.
QAction* PreferencesDialog::toolBarAction(int page) const
{
    return (page >= 0 && page < 5) ? m_toolBarActions[page] : nullptr;
}

int PreferencesDialog::currentPage() const
{
    // Read from the stack, since a toolbar click changes that and leaves the list's row as it was.
    return m_pages->currentIndex();
}

void PreferencesDialog::setMasterWidget(QWidget* widget)
{
    m_masterWidget = widget;
}

void PreferencesDialog::selectPage(int page)
{
    if (page < 0 || page >= m_pages->count())
        return;
    m_pageList->setCurrentRow(page);
    // Needed besides the row: if the list is at row 0 and Storage was clicked, the stack is at 1.
    // selectPage(0) then leaves the row unchanged, changePage does not run, and this line brings
    // the stack back to 0.
    m_pages->setCurrentIndex(page);
    m_toolBar->setSelectedItemIdentifier(toolBarIdentifier(page));
}

bool PreferencesDialog::close()
{
    kyDebug() << "void PreferencesDialog::close()";
    // QWidget::close is not virtual, so this one hides it: a call through a QWidget pointer goes
    // past the log line to the base version.
    return QDialog::close();
}

void PreferencesDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void PreferencesDialog::createDatabaseWithPath(QString path)
{
    kyDebug() << "PreferencesDialog::createDatabaseWithPath:" << path;
    // A local handler does the work and is gone when the slot returns; no signal is emitted here.
    PreferencesDBHandlerLocal handler;
    handler.createDatabaseWithPath(path);
}

void PreferencesDialog::changePage(QListWidgetItem* current, QListWidgetItem* previous)
{
    // current is null when the list loses its current item; the previous one then decides the
    // page, and with neither the stack stays as it is.
    QListWidgetItem* item = current ? current : previous;
    if (item)
        m_pages->setCurrentIndex(m_pageList->row(item));
}

// This slot and the four after it each hold their page's index as a literal, so a change of page
// order must be made here too.
void PreferencesDialog::toolbarDialogSelectedGeneric()
{
    kyDebug() << "PreferencesDialog::toolbarDialogSelectedGeneric";
    m_pages->setCurrentIndex(0);
}

void PreferencesDialog::toolbarDialogSelectedStorage()
{
    kyDebug() << "PreferencesDialog::toolbarDialogSelectedStorage";
    m_pages->setCurrentIndex(1);
}

void PreferencesDialog::toolbarDialogSelectedCloud()
{
    kyDebug() << "PreferencesDialog::toolbarDialogSelectedCloud";
    m_pages->setCurrentIndex(2);
}

void PreferencesDialog::toolbarDialogSelectedUpdate()
{
    kyDebug() << "PreferencesDialog::toolbarDialogSelectedUpdate";
    m_pages->setCurrentIndex(3);
}

void PreferencesDialog::toolbarDialogSelectedSecurity()
{
    kyDebug() << "PreferencesDialog::toolbarDialogSelectedSecurity";
    m_pages->setCurrentIndex(4);
}

void PreferencesDialog::defaultReviewSettingsChanged()
{
    kyDebug() << "PreferencesDialog::defaultReviewSettingsChanged";
    emit reviewSettingsChanged();
}

void PreferencesDialog::defaultIconSettingsChanged()
{
    kyDebug() << "PreferencesDialog::defaultIconSettingsChanged";
    emit iconSettingsChanged();
}

void PreferencesDialog::defaultDropFrameSettingsChanged()
{
    kyDebug() << "PreferencesDialog::defaultDropFrameSettingsChanged";
    emit dropFrameSettingsChanged();
}

// The storage page's defaultDatabaseChanged leaves the dialog under another name,
// databasePreferencesChanged.
void PreferencesDialog::defaultDatabaseChanged()
{
    kyDebug() << "PreferencesDialog::defaultDatabaseChanged";
    emit databasePreferencesChanged();
}

void PreferencesDialog::defaultResetAllTablesRequested()
{
    kyDebug() << "PreferencesDialog::defaultResetAllTablesRequested";
    emit resetAllTablesRequested();
}

// The UID and the widget pass through unchanged, so a listener gets the values the cloud page
// sent.
void PreferencesDialog::defaultResetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo)
{
    kyDebug() << "PreferencesDialog::defaultResetSyncWithPartnerRequested";
    emit resetSyncWithPartnerRequested(syncPartnerUID, confirmDialogAttachedTo);
}

void PreferencesDialog::defaultFullPushSyncWithCloudRequested()
{
    kyDebug() << "PreferencesDialog::defaultFullPushSyncWithCloudRequested";
    emit fullPushSyncWithCloudRequested();
}

// Runs on the cloud page's syncNowWithCloudRequested; together with the three slots above it
// carries that page's requests outward.
void PreferencesDialog::defaultSyncWithCloudRequested()
{
    kyDebug() << "PreferencesDialog::defaultSyncWithCloudRequested";
    emit syncNowWithCloudRequested();
}
