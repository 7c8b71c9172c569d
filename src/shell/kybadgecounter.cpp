#include "shell/kybadgecounter.h"

#include "models/actionmodel.h"
#include "models/listcountsbeside.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistcomposer.h"
#include "platform/kyappbadge.h"
#include "shell/mainwindow.h"
#include "storage/kychangefeed.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/reviewsegmentwindows.h"

#include <QSettings>

KyBadgeCounter::KyBadgeCounter(MainWindow* window)
    : m_window(window),
      m_counts(new ListCountsBeside(this))
{
    connect(m_counts, &ListCountsBeside::counted, this, &KyBadgeCounter::showCounted);
    // After the models have followed a change, so the Inbox row's count is fresh.
    connect(KyChangeFeed::instance(), &KyChangeFeed::settled, this, [this](const KyChangeBatch& batch) {
        if (batch.touchesCounts(&TaskListComposer::selectsBy))
            countBadge();
    });
}

bool KyBadgeCounter::isCounting() const
{
    return m_counts->isCounting();
}

void KyBadgeCounter::updateAppBadge()
{
    m_counts->readSeriesAgain();
    countBadge();
}

void KyBadgeCounter::showCounted(const QList<int>& numbers)
{
    if (m_showsCount && !numbers.isEmpty())
        m_window->appBadge()->setBadgeNumber(numbers.first());
    m_showsCount = false;
}

void KyBadgeCounter::countBadge()
{
    KyAppBadge* badge = m_window->appBadge();
    const int count = QSettings().value(QStringLiteral("appIconBadge"), int(ReviewToday)).toInt();
    m_showsCount = false;
    switch (count) {
    case NoBadge:
        badge->hideBadge();
        return;
    case ReviewToday:
    case Overdue: {
        ActionModel* model = m_window->actionDock()->actionModel();
        if (!model)
            return;
        const QDate today = KyClock::currentDate();
        TaskListParams review;
        review.listUID = QString(KyListIds::ReviewNextSteps);
        // Today runs up to tomorrow's 00:00, so its last minute counts; overdue is up to today's 00:00.
        if (count == ReviewToday)
            ReviewSegmentWindows::applyDayWindow(&review, today);
        else
            review.windowEnd = KyDayBounds::start(today);
        m_showsCount = true;
        m_counts->count(model->connection(), { review });
        return;
    }
    case InboxTasks:
        if (ProjectModel* library = m_window->libraryModel()) {
            const QModelIndex inbox = library->indexForUID(QString(KyListIds::Inbox));
            badge->setBadgeNumber(inbox.siblingAtColumn(ProjectItem::CountColumn).data().toInt());
        }
        return;
    }
}
