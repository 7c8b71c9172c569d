#ifndef NUTASKSCOPEROW_H
#define NUTASKSCOPEROW_H

#include <QString>
#include <QWidget>

class KyScopeBar;
class KySearchField;
class QTimer;
struct ShownTaskList;

// The row over the task list: the scope bar (Projects or Contexts, then the one
// project or context to narrow to) beside the search field. The pane keeps the
// search text of its list; this row decides when typed text is searched.
class NuTaskScopeRow : public QWidget
{
    Q_OBJECT
public:
    // shown: the list whose search text the field's text is held against.
    NuTaskScopeRow(const ShownTaskList& shown, QWidget* parent);

    KyScopeBar* scopeBar() const { return m_scopeBar; }
    KySearchField* searchField() const { return m_searchField; }

    // Empties the field without starting a search.
    void clearSearch();

signals:
    // The field's text is to be searched now.
    void searchDue(const QString& text);
    // The field's clear button was clicked.
    void searchCleared();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Typed text, Return or the timer: a keystroke's search waits until the keys queued
    // behind it are in the field, so that a search made stale by the next key is never
    // run; Return searches again even the text already searched.
    void considerSearch();

    const ShownTaskList& m_shown;

    KyScopeBar* m_scopeBar = nullptr;
    KySearchField* m_searchField = nullptr;
    // Typed text is searched once the keys already waiting have been handled.
    QTimer* m_searchTimer = nullptr;
    bool m_keyInSearchField = false;
    bool m_searchAgain = false;
};

#endif // NUTASKSCOPEROW_H
