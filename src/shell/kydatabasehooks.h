#ifndef KYDATABASEHOOKS_H
#define KYDATABASEHOOKS_H

#include <QObject>
#include <QString>

class KyCloudSyncController;
class KyListNavigator;
class KyUndoHistory;
class NuActionDockWidget;
class NuAttachmentsPreview;
class NuCollectionDetailsInspector;
class NuProjectDockWidget;
class PreferencesDialog;
class QWidget;

// The window's answers to events that replace or reinterpret the data under every
// view: a sync, an import or the tutorial entries; another database; a reset of
// all tables or of one sync partner; an unlocked protection level. It also owns the
// preferences window, made when first opened and wired to these hooks, and opens
// the attachments the preview asks for. The preferences' other changes are passed on
// as its own signals.
class KyDatabaseHooks : public QObject
{
    Q_OBJECT
public:
    // The views built anew on another database, and what the preferences reach.
    struct Parts
    {
        // The window the hooks' messages and the preferences open over.
        QWidget* window = nullptr;
        NuActionDockWidget* pane = nullptr;
        NuProjectDockWidget* library = nullptr;
        NuCollectionDetailsInspector* inspector = nullptr;
        NuAttachmentsPreview* preview = nullptr;
        KyCloudSyncController* cloud = nullptr;
        // Forgotten when the rows it names are gone.
        KyUndoHistory* undoHistory = nullptr;
        // The Inbox shown on the database as it is now.
        KyListNavigator* navigator = nullptr;
    };

    explicit KyDatabaseHooks(const Parts& parts);
    ~KyDatabaseHooks() override;

    // Null until the preferences are first opened.
    PreferencesDialog* preferencesDialog() const { return m_preferences; }

    // The library, the panels and the list built anew on the database as it is now,
    // the undo records forgotten.
    void rebuildViewsOnDatabase();

public slots:
    // Page 0 general, 1 storage, 2 cloud, 3 update, 4 security.
    void preferences(int preselect);
    void showCloudSyncPreferences() { preferences(2); }
    void reloadAfterSync();
    void databasePreferencesChanged();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(const QString& syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void viewAuthenticateTriggered();
    void openViewerForAttachment(const QString& uid);

signals:
    // Passed on from the preferences.
    void reviewSettingsChanged();
    void iconSettingsChanged();
    void dropFrameSettingsChanged();
    // An attachment's copy written for viewing, to be removed when the window closes.
    void temporaryFileWritten(const QString& path);

private:
    // Every holder of the library model takes the one the library dock holds now.
    void libraryModelReplaced();
    // Every main window, this one last, rebuilt on the database.
    void rebuildEveryWindow();

    Parts m_parts;
    PreferencesDialog* m_preferences = nullptr;
};

#endif // KYDATABASEHOOKS_H
