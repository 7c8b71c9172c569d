#include "widgets/kyfiledialog.h"

#include "panels/kywindowowner.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPointer>

namespace {

KyFileDialog::Runner& runner()
{
    static KyFileDialog::Runner current;
    return current;
}

// Pictures and kinds by the file's name alone. Qt's own provider and the desktop
// theme's read the first bytes of a file whose name says nothing of its kind (the
// database, its log, its shared memory) to find it.
class IconsByName : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QMimeType kind = m_kinds.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        const QIcon themed = QIcon::fromTheme(kind.iconName(), QIcon::fromTheme(kind.genericIconName()));
        return themed.isNull() ? icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override
    {
        // Qt names folders, drives and links without looking into anything.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType kind = m_kinds.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return kind.comment().isEmpty() ? kind.name() : kind.comment();
    }

private:
    QMimeDatabase m_kinds;
};

// Belongs to the window the user works in when it shows, however it is run.
class FileDialog : public QFileDialog
{
public:
    FileDialog(QWidget* asker, const QString& caption, QAbstractFileIconProvider* icons)
        : QFileDialog(nullptr, caption),
          m_asker(asker)
    {
        // The platform's own dialogs (GTK's, in this process) look into the files
        // they list, and may ask about replacing a file before the suffix is added.
        setOption(QFileDialog::DontUseNativeDialog);
        setIconProvider(icons);
    }

    void setVisible(bool visible) override
    {
        // Not a child of the asking widget: a panel's style sheet would carry into it.
        if (visible && !isVisible())
            KyWindowOwner::adopt(this, m_asker);
        QFileDialog::setVisible(visible);
        if (visible) {
            raise();
            activateWindow();
        }
    }

private:
    QPointer<QWidget> m_asker;
};

QString run(QFileDialog& dialog)
{
    if (runner())
        return runner()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString KyFileDialog::getOpenFileName(QWidget* asker, const QString& caption, const QString& folder,
                                      const QString& filters)
{
    // Made before the dialog, which uses it until it goes.
    IconsByName icons;
    FileDialog dialog(asker, caption, &icons);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filters);
    const QFileInfo start(folder);
    if (start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
    } else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    return run(dialog);
}

QString KyFileDialog::getSaveFileName(QWidget* asker, const QString& caption, const QString& proposedPath,
                                      const QString& filters, const QString& defaultSuffix)
{
    IconsByName icons;
    FileDialog dialog(asker, caption, &icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    const QFileInfo proposed(proposedPath);
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    return run(dialog);
}

void KyFileDialog::setRunner(Runner runner_)
{
    runner() = std::move(runner_);
}
