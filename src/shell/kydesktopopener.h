#ifndef KYDESKTOPOPENER_H
#define KYDESKTOPOPENER_H

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// Hands web pages, mail links and files to the desktop's own programs through
// xdg-open, and tells the user when the desktop could not open one. The toolkit
// starts xdg-open without waiting for it and reports success at once, so on a
// desktop without a browser or mail program a command seemed to do nothing;
// xdg-open's exit status says whether it found a program. Installed as the
// handler of the schemes the program opens, it serves every
// QDesktopServices::openUrl of the program.
class KyDesktopOpener : public QObject
{
    Q_OBJECT
public:
    // Start-up installs it once for http, https, mailto and file links.
    static void install();
    // Hands a file to the desktop; should it fail, the message names the file as
    // `name` (an attachment's own name rather than its temporary copy's), or by
    // its path when name is empty.
    static void openFile(const QString& path, const QString& name);

public slots:
    void open(const QUrl& url);

private:
    explicit KyDesktopOpener(QObject* parent);
    ~KyDesktopOpener() override;

    void hand(const QUrl& url, const QString& name);
    // Without xdg-open: the toolkit's own search for a browser, this handler aside.
    bool openWithoutHandler(const QUrl& url);
    void report(const QUrl& url, const QString& name, QWidget* asker, bool late);
    // The sheet's title and text for a link that could not be opened: they name
    // the page (without its query), the mail's subject and recipients, or the file
    // (by name when one is given).
    static QString failureTitle(const QUrl& url);
    static QString failureText(const QUrl& url, const QString& name);
};

#endif // KYDESKTOPOPENER_H
