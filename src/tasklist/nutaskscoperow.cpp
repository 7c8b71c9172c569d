#include "tasklist/nutaskscoperow.h"

#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kyscopebar.h"
#include "widgets/kysearchfield.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>

#include <utility>

NuTaskScopeRow::NuTaskScopeRow(NuActionDockWidget* pane)
    : QWidget(pane)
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
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, pane, &NuActionDockWidget::startSearch);
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this]() { m_searchAgain = true; });
    connect(m_searchField, &QLineEdit::returnPressed, pane, &NuActionDockWidget::startSearch);
    connect(m_searchField, &QLineEdit::textChanged, pane, &NuActionDockWidget::startSearch);
    connect(m_searchField, &KySearchField::clearClicked, pane, [pane]() { pane->resetSearch(true); });
    connect(m_scopeBar, &KyScopeBar::selectionChanged, pane, &NuActionDockWidget::scopebarSelectionChanged);
    connect(m_scopeBar, &KyScopeBar::filterChanged, pane, &NuActionDockWidget::scopebarFilterChanged);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_scopeBar, 1);
    row->addWidget(m_searchField);
}

bool NuTaskScopeRow::searchDue(const QObject* sender, const QString& searched)
{
    if (m_keyInSearchField && sender != m_searchTimer) {
        m_keyInSearchField = false;
        m_searchTimer->start();
        return false;
    }
    m_searchTimer->stop();
    const bool again = std::exchange(m_searchAgain, false);
    return again || m_searchField->text() != searched;
}

void NuTaskScopeRow::clearSearch()
{
    const QSignalBlocker quiet(m_searchField);
    m_searchField->setText(QString());
}

bool NuTaskScopeRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField) {
        if (event->type() == QEvent::KeyPress)
            m_keyInSearchField = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            m_keyInSearchField = false;
    }
    return QWidget::eventFilter(watched, event);
}
