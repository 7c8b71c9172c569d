#ifndef NUTASKLISTSHARE_H
#define NUTASKLISTSHARE_H

#include <QCoreApplication>
#include <QString>

class NuActionDockWidget;

// The pane's commands that send what it shows out of the program: the shown list
// or the current task as a mail for the desktop's mail program, and the shown
// list as an HTML file that is then opened.
class NuTaskListShare
{
    Q_DECLARE_TR_FUNCTIONS(NuTaskListShare)
public:
    explicit NuTaskListShare(NuActionDockWidget* pane);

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

    NuActionDockWidget* m_pane;
};

#endif // NUTASKLISTSHARE_H
