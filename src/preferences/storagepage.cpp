/*
 * Shows which database is in use and switches the program to another local file. Both buttons ask
 * for a path and end in switchToFile; creating first emits createDatabaseWithPath so that the file
 * exists by then. switchToFile tries the file, and only on success rewrites the settings, updates
 * the field and emits defaultDatabaseChanged. The constructor reads the stored kind once and lays
 * the page out for it.
 */
#include "preferences/storagepage.h"

#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "storage/preferencesdbhandlerlocal.h"
#include "widgets/kyfiledialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Stands in for the path while the settings hold none, both in the field and as the starting point
// of the file dialogs.
const char kDefaultName[] = "tasklings";
}

StoragePage::StoragePage(QWidget* parent)
    : QWidget(parent)
{
    QSettings settings;
    auto* group = new QGroupBox(tr("Storage configuration"), this);
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("databaseKind"));
    m_kindBox->addItems({ tr("Local (SQLite)"), tr("Server (PostgreSQL)"), tr("Cloud (Online)") });
    // The stored number is used directly as the row: 0 local, 1 server, 2 cloud. The order of the
    // entries must therefore stay as it is. Without a stored value the page starts as local.
    m_kindBox->setCurrentIndex(settings.value(QStringLiteral("prefDBDatabaseSelection"), 0).toInt());
    // The page only ever writes a local file; a server database is set up by hand,
    // and the cloud is a sync partner, not a database. Their entries say so instead
    // of offering a choice that does nothing.
    if (auto* kinds = qobject_cast<QStandardItemModel*>(m_kindBox->model())) {
        const QString serverHelp =
            tr("A PostgreSQL database is set up outside Merivon: create an empty database, load "
               "sql/merivon-postgresql.sql into it and name the server, database and user in the settings "
               "file, as the README describes for PostgreSQL.");
        const QString cloudHelp =
            tr("Merivon keeps no database online; it syncs with the cloud service (Cloud page). For a "
               "database on a server see PostgreSQL in the README.");
        // Indexed by row; the empty first text keeps the positions aligned, as the local entry
        // needs no help. The loop below stops at the row count or at 3, whichever comes first, to
        // stay inside this array.
        const QString helps[] = { QString(), serverHelp, cloudHelp };
        for (int row = 1; row < kinds->rowCount() && row < 3; ++row) {
            QStandardItem* item = kinds->item(row);
            item->setEnabled(false);
            item->setToolTip(helps[row]);
        }
        // An entry's tooltip shows only in the opened list, so the closed box gets the help for
        // the current kind as well. With a stored 1 that is serverHelp. The index cannot exceed 2,
        // since the box has three rows.
        if (m_kindBox->currentIndex() > 0)
            m_kindBox->setToolTip(helps[m_kindBox->currentIndex()]);
    }
    m_pathField = new QLineEdit(this);
    m_pathField->setObjectName(QStringLiteral("databasePath"));
    // For display only: the text changes through switchToFile, never by typing.
    m_pathField->setEnabled(false);
    m_pathField->setText(settings.value(QStringLiteral("prefDBDatabaseName"), QLatin1String(kDefaultName)).toString());
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("storageStatus"));
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: red"));
    m_status->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Database:"), this), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_kindBox, 0, 1);
    // The path row, the buttons and the status line are laid out for a local file only. The field
    // and the status label are created for every kind, because shownPath and statusText read them
    // unconditionally.
    if (m_kindBox->currentIndex() == 0) {
        grid->addWidget(new QLabel(tr("Path:"), this), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_pathField, 1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* select = new QPushButton(tr("Select..."), this);
        select->setObjectName(QStringLiteral("selectDatabase"));
        auto* create = new QPushButton(tr("Create new..."), this);
        create->setObjectName(QStringLiteral("createDatabase"));
        buttons->addWidget(select);
        buttons->addWidget(create);
        grid->addLayout(buttons, 2, 1);
        grid->addWidget(m_status, 3, 0, 1, 2);
        connect(select, &QPushButton::clicked, this, &StoragePage::selectDatabaseFile);
        connect(create, &QPushButton::clicked, this, &StoragePage::createDatabaseFile);
    } else {
        // Outside the layout the field would otherwise appear in the page's top left corner. The
        // status label is hidden already.
        m_pathField->hide();
    }
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

QString StoragePage::shownPath() const
{
    return m_pathField->text();
}

QString StoragePage::statusText() const
{
    return m_status->text();
}

QString StoragePage::askForExistingFile(const QString& startPath)
{
    return KyFileDialog::getOpenFileName(this, tr("Open Merivon Database"), startPath,
                                         tr("Merivon Database Files (*.mvl)"));
}

QString StoragePage::askForNewFile(const QString& startPath)
{
    return KyFileDialog::getSaveFileName(this, tr("Create Merivon Database"), startPath,
                                         tr("Merivon Database Files (*.mvl)"));
}

void StoragePage::selectDatabaseFile()
{
    kyDebug() << "selectDatabaseFile";
    const QString start = QSettings().value(QStringLiteral("prefDBDatabaseName"), QLatin1String(kDefaultName)).toString();
    const QString path = askForExistingFile(start);
    kyDebug() << "file:" << path;
    // An empty path means that nothing was chosen; settings, field and an earlier status message
    // stay as they are.
    if (path.isEmpty())
        return;
    switchToFile(path);
}

void StoragePage::createDatabaseFile()
{
    kyDebug() << "createDatabaseFile";
    const QString start = QSettings().value(QStringLiteral("prefDBDatabaseName"), QLatin1String(kDefaultName)).toString();
    const QString path = askForNewFile(start);
    kyDebug() << "file:" << path;
    if (path.isEmpty())
        return;
    // The preferences window creates the file before this returns.
    emit createDatabaseWithPath(path);
    // This relies on a direct connection: a queued one would run switchToFile before the file was
    // made. The signal returns no result, so the trial opening in switchToFile decides whether the
    // new file is usable.
    switchToFile(path);
}

void StoragePage::switchToFile(const QString& path)
{
    // Opened once before the settings name it: a file that cannot serve as the
    // database (another program's file, damaged, read-only) leaves them as they are.
    PreferencesDBHandlerLocal check;
    if (!check.createDatabaseWithPath(path)) {
        m_status->setText(tr("The database was not changed. %1").arg(check.lastErrorText()));
        m_status->show();
        return;
    }
    m_status->clear();
    m_status->hide();

    QSettings settings;
    // Kind 0 matches the local row. Server address and user are emptied with it, so that no part
    // of a server setup remains beside the file path.
    settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
    settings.setValue(QStringLiteral("prefDBServerAddress"), QString());
    settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
    settings.setValue(QStringLiteral("prefDBLoginUser"), QString());
    // Writes the values out before anyone is told about the change.
    settings.sync();
    // A local file needs no password: the server's one leaves the credential store.
    QString problem;
    // A failure here is only logged; the switch to the file still goes through.
    if (!DBHandler::deleteDatabasePassword(&problem))
        kyDebug() << "StoragePage: the database password could not be removed:" << problem;
    m_pathField->setText(path);
    // Emitted last, so that receivers which read the settings find the new path.
    emit defaultDatabaseChanged();
}
