/*
 * Lays the scope bar and the search field side by side and decides when the field's text is
 * searched. eventFilter notes a key press; the next considerSearch then only starts a timer, whose
 * timeout runs considerSearch again to compare the text and emit searchDue. Text that changes
 * without a key press is considered at once.
 */
#include "tasklist/nutaskscoperow.h"

#include "storage/kylistids.h"
#include "tasklist/showntasklist.h"
#include "widgets/kyscopebar.h"
#include "widgets/kysearchfield.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>

#include <utility>

NuTaskScopeRow::NuTaskScopeRow(const ShownTaskList& shown, QWidget* parent)
    : QWidget(parent),
      m_shown(shown)
{
    m_scopeBar = new KyScopeBar(this);
    m_scopeBar->setSelectionLabel(tr("Scope:"));
    m_scopeBar->addSelectionSegment(tr("Projects"), QString(KyListIds::Projects));
    m_scopeBar->addSelectionSegment(tr("Contexts"), QString(KyListIds::Contexts));
    m_searchField = new KySearchField(nullptr);
    m_searchField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    // A timer of zero fires when the events already waiting have been handled.
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this, &NuTaskScopeRow::considerSearch);
    m_searchField->installEventFilter(this);
    // Slots run in the order of their connection, so this one must stay before considerSearch,
    // which reads the flag.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this]() { m_searchAgain = true; });
    connect(m_searchField, &QLineEdit::returnPressed, this, &NuTaskScopeRow::considerSearch);
    connect(m_searchField, &QLineEdit::textChanged, this, &NuTaskScopeRow::considerSearch);
    connect(m_searchField, &KySearchField::clearClicked, this, &NuTaskScopeRow::searchCleared);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_scopeBar, 1);
    row->addWidget(m_searchField);
}

void NuTaskScopeRow::considerSearch()
{
    // A call from the timer must pass, or a key pressed meanwhile would put the search off again.
    if (m_keyInSearchField && sender() != m_searchTimer) {
        m_keyInSearchField = false;
        m_searchTimer->start();
        return;
    }
    // A search considered now replaces the one still waiting.
    m_searchTimer->stop();
    // Return's request is used up here, but survives the early return above, so it still counts
    // when the timer fires.
    const bool again = std::exchange(m_searchAgain, false);
    if (again || m_searchField->text() != m_shown.params.searchText)
        emit searchDue(m_searchField->text());
}

void NuTaskScopeRow::clearSearch()
{
    // With textChanged blocked, considerSearch does not run for the emptied field.
    const QSignalBlocker quiet(m_searchField);
    m_searchField->setText(QString());
}

bool NuTaskScopeRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField) {
        // The flag lasts until release or loss of focus, so text pasted later from a menu does not
        // pass for typing.
        if (event->type() == QEvent::KeyPress)
            m_keyInSearchField = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            m_keyInSearchField = false;
    }
    return QWidget::eventFilter(watched, event);
}
