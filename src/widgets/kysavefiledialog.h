#ifndef KYSAVEFILEDIALOG_H
#define KYSAVEFILEDIALOG_H

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// Asks for the name of a file to write. A name typed without a suffix gets the
// default suffix before the dialog checks for an existing file, so the question
// whether to replace a file is asked about the file that will be written.
class KySaveFileDialog
{
public:
    // The chosen path, or an empty text when the user cancelled.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                   const QString& filter, const QString& defaultSuffix);

    // Runs the prepared dialog and answers the chosen path (empty for Cancel). Tests
    // put their own in place to drive the dialog; an empty runner restores exec().
    using Runner = std::function<QString(QFileDialog& dialog)>;
    static void setRunner(Runner runner);
};

#endif // KYSAVEFILEDIALOG_H
