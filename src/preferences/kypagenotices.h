#ifndef KYPAGENOTICES_H
#define KYPAGENOTICES_H

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// The message boxes a preferences page shows: a question, and notices shown one
// box at a time in the order things happened. A notice that comes while a box is
// open (a push that ends under the box of its wipe) follows when it closes.
class KyPageNotices
{
public:
    explicit KyPageNotices(QWidget* page);

    // The user's answer, a KyMessageBox result.
    int ask(const QString& title, const QString& text, const QString& confirm);
    void inform(const QString& title, const QString& text);
    // A notice kept for showNotices, which shows every kept one unless a box is open.
    void notify(const QString& title, const QString& text);
    void showNotices();

private:
    QWidget* m_page;
    QList<QPair<QString, QString>> m_notices;   // title and text, waiting for the open box
    bool m_boxOpen = false;
};

#endif // KYPAGENOTICES_H
