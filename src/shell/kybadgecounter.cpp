/*
 * Turns the stored badge setting into a badge number, read at once from the Inbox row or counted
 * in the background for the two review choices. A settled change batch or updateAppBadge leads to
 * countBadge, which reads the setting afresh; a review count then goes to ListCountsBeside and its
 * answer comes back in showCounted. m_showsCount joins the two halves: it is set when a count is
 * asked for and cleared when an answer is taken or countBadge runs again.
 */
#include "shell/kybadgecounter.h"

#include "library/nuprojectdockwidget.h"
#include "models/listcountsbeside.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistcomposer.h"
#include "platform/kyappbadge.h"
#include "storage/dbhandler.h"
#include "storage/kyappbadgesetting.h"
#include "storage/kychangefeed.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kylistids.h"
#include "tasklist/reviewsegmentwindows.h"

#include <QSqlDatabase>

KyBadgeCounter::KyBadgeCounter(KyAppBadge* badge, NuProjectDockWidget* library)
    : m_badge(badge),
      m_library(library),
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
    // The change feed's path skips this and goes straight to countBadge.
    m_counts->readSeriesAgain();
    countBadge();
}

void KyBadgeCounter::showCounted(const QList<int>& numbers)
{
    // One set of parameters was asked for, so its count is the first number; an empty answer
    // leaves the old number standing.
    if (m_showsCount && !numbers.isEmpty())
        m_badge->setBadgeNumber(numbers.first());
    m_showsCount = false;
}

void KyBadgeCounter::countBadge()
{
    const KyAppBadgeSetting::Count count = KyAppBadgeSetting::stored();
    // Cleared before the setting is looked at, so a count still under way cannot put a number back
    // on a badge just hidden.
    m_showsCount = false;
    switch (count) {
    case KyAppBadgeSetting::NoBadge:
        m_badge->hideBadge();
        return;
    case KyAppBadgeSetting::ReviewToday:
    case KyAppBadgeSetting::Overdue: {
        // The model's connection, as the lists read it.
        const QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), false);
        if (!db.isValid())
            return;
        const QDate today = KyClock::currentDate();
        TaskListParams review;
        review.listUID = QString(KyListIds::ReviewNextSteps);
        // Today runs up to tomorrow's 00:00, so its last minute counts; overdue is up to today's 00:00.
        if (count == KyAppBadgeSetting::ReviewToday)
            ReviewSegmentWindows::applyDayWindow(&review, today);
        else
            review.windowEnd = KyDayBounds::start(today);
        // Set before the count is asked for, as showCounted drops an answer that finds it false.
        m_showsCount = true;
        m_counts->count(db, { review });
        return;
    }
    case KyAppBadgeSetting::InboxTasks:
        if (ProjectModel* library = m_library->projectModel()) {
            const QModelIndex inbox = library->indexForUID(QString(KyListIds::Inbox));
            // Without an Inbox row the index is invalid, its data is empty and the number becomes
            // 0.
            m_badge->setBadgeNumber(inbox.siblingAtColumn(ProjectItem::CountColumn).data().toInt());
        }
        return;
    }
}
