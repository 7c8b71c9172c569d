/*
 * Sets up Qt's own save dialog from the caller's proposal and hands it to a replaceable runner;
 * with none set, execute() shows it modally and answers the chosen path, or an empty text on
 * cancel.
 */
#include "widgets/kysavefiledialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

KySaveFileDialog::Runner& runner()
{
    static KySaveFileDialog::Runner current;
    return current;
}

QString execute(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString KySaveFileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                          const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, caption);
    // The platform's own dialogs may ask about replacing a file before the suffix
    // is added; this one adds it first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    const QFileInfo proposed(proposedPath);
    // The proposal is split: its folder is where the dialog opens, its last part fills in the
    // name. A relative path counts from the current directory.
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    return runner() ? runner()(dialog) : execute(dialog);
}

void KySaveFileDialog::setRunner(Runner runner_)
{
    runner() = std::move(runner_);
}
