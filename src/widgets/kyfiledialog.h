#ifndef KYFILEDIALOG_H
#define KYFILEDIALOG_H

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// Every file dialog of the program, to open a file or to name one to write. The
// dialog never opens a file to learn its kind: it tells files apart by their names.
// The database's file, its log and its shared memory lie in folders the dialogs show,
// and closing any descriptor of a file drops every lock the process holds on it, so
// that another program would take SQLite's files for left over and remove them.
// The dialog is a window of its own, transient for the window the user works in,
// in front of it and above our floating panels.
class KyFileDialog
{
public:
    // The chosen file, or an empty text when the user cancelled. asker is the
    // widget the dialog is asked for from (may be null).
    static QString getOpenFileName(QWidget* asker, const QString& caption, const QString& folder,
                                   const QString& filters);

    // The chosen path to write, or an empty text when the user cancelled. A name
    // typed without a suffix gets defaultSuffix (when given) before the dialog
    // checks for an existing file, so the question whether to replace a file is
    // asked about the file that will be written.
    static QString getSaveFileName(QWidget* asker, const QString& caption, const QString& proposedPath,
                                   const QString& filters, const QString& defaultSuffix = QString());

    // Runs the prepared dialog and answers the chosen path (empty for Cancel). Tests
    // put their own in place to drive the dialog; an empty runner restores exec().
    using Runner = std::function<QString(QFileDialog& dialog)>;
    static void setRunner(Runner runner);
};

#endif // KYFILEDIALOG_H
