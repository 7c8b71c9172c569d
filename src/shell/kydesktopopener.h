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

public slots:
    void open(const QUrl& url);

private:
    explicit KyDesktopOpener(QObject* parent);
    ~KyDesktopOpener() override;

    // Without xdg-open: the toolkit's own search for a browser, this handler aside.
    bool openWithoutHandler(const QUrl& url);
    void report(const QUrl& url, QWidget* asker);
    // The sheet's title and text for a link that could not be opened: they name
    // the page (without its query), the mail's subject and recipients, or the file.
    static QString failureTitle(const QUrl& url);
    static QString failureText(const QUrl& url);
};

#endif // KYDESKTOPOPENER_H
