#ifndef KYATTACHMENTOPENER_H
#define KYATTACHMENTOPENER_H

#include <QString>

#include <functional>

class QWidget;

// Hands an opened attachment file to the desktop. Documents, pictures, sound and video
// open at once; anything the desktop might run (programs, scripts, launchers) only after
// the user confirms.
class KyAttachmentOpener
{
public:
    // Whether the file's type (by content and name) is one the desktop only shows.
    static bool isPassive(const QString& path);
    // Opens the file, asking first when it is not passive; false when not opened.
    // The question names the file by name (an attachment's own name rather than
    // its temporary copy's); without one, by the file's name.
    static bool open(QWidget* parent, const QString& path, const QString& name = QString());

    // Tests replace the question and the hand-over to the desktop.
    using Confirm = std::function<bool(QWidget* parent, const QString& path)>;
    using Launch = std::function<bool(const QString& path)>;
    static void setConfirmHandler(Confirm confirm);
    static void setLaunchHandler(Launch launch);
};

#endif // KYATTACHMENTOPENER_H
