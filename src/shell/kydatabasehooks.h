#ifndef KYDATABASEHOOKS_H
#define KYDATABASEHOOKS_H

#include <QHash>
#include <QObject>
#include <QString>

class MainWindow;
class QAction;
class PreferencesDialog;
class QWidget;

// The window's answers to events that replace or reinterpret the data under every
// view: a sync, an import or the tutorial entries; another database; a reset of
// all tables or of one sync partner; an unlocked protection level. It also owns the
// preferences window, made when first opened and wired to these hooks, and opens
// the attachments the preview asks for.
class KyDatabaseHooks : public QObject
{
    Q_OBJECT
public:
    explicit KyDatabaseHooks(MainWindow* window);
    ~KyDatabaseHooks() override;

    // The actions of its commands, by name.
    const QHash<QString, QAction*>& actions() const { return m_actions; }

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

private:
    // Every holder of the library model takes the one the library dock holds now.
    void libraryModelReplaced();
    // Every main window, this one last, rebuilt on the database.
    void rebuildEveryWindow();

    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
    PreferencesDialog* m_preferences = nullptr;
};

#endif // KYDATABASEHOOKS_H
