#ifndef NUTASKLISTSHARE_H
#define NUTASKLISTSHARE_H

#include <QCoreApplication>
#include <QString>

class QWidget;
struct ShownTaskList;

// The pane's commands that send what it shows out of the program: the shown list
// or the current task as a mail for the desktop's mail program, and the shown
// list as an HTML file that is then opened.
class NuTaskListShare
{
    Q_DECLARE_TR_FUNCTIONS(NuTaskListShare)
public:
    // shareable: whether the shown list may go out (the pane's Share commands are on);
    // parent: the window the export's dialogs belong to.
    NuTaskListShare(const ShownTaskList& shown, bool shareable, QWidget* parent);

    // The list mail's subject for the list the pane shows.
    QString listMailSubject() const;

    // Each answers whether the mail or the file went out; a failure has been shown.
    bool sendList() const;
    bool sendCurrentItem() const;
    bool exportList() const;

    // Where the export proposes to write.
    static QString proposedExportPath();

private:
    void reportExportFailure(const QString& path, const QString& reason) const;

    const ShownTaskList& m_shown;
    bool m_shareable;
    QWidget* m_parent;
};

#endif // NUTASKLISTSHARE_H
