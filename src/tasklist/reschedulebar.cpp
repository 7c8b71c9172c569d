/*
 * Lays out a row of segments above a caption and turns clicks and menu choices into the
 * rescheduleRequested signal, writing no task itself. A clicked segment or an hour entry gets its
 * day from the function given to setSegmentDates, so that must be set before either has an effect.
 * Entries of the other menus carry their date in the action and work without it.
 */
#include "tasklist/reschedulebar.h"

#include "storage/kyclock.h"
#include "tasklist/rescheduledates.h"
#include "widgets/kysegmentcontrol.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

RescheduleBar::RescheduleBar(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    m_control = new KySegmentControl(nullptr);
    m_control->setCount(RescheduleDates::SegmentCount);
    m_control->setSelectionBehavior(KySegmentControl::SelectOne);
    m_control->setIconSize(QSize(30, 10));
    // The position in this list is the segment number, so the order must match
    // RescheduleDates::Segment. The two empty texts are filled by setWeekdayTexts.
    const QStringList texts = { tr("Today"), tr("Tomorrow"), QString(), QString(),
                                tr("By Days"), tr("By Weeks"), tr("By Months"), tr("Someday") };
    for (int i = 0; i < texts.size(); ++i)
        m_control->setSegmentText(i, texts.at(i));
    // A narrow pane squeezes the bar rather than cutting its last choices off.
    m_control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Eight segments at 24 pixels each let the bar shrink to 192 pixels.
    m_control->setMinimumWidth(RescheduleDates::SegmentCount * 24);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_control, 0);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(3);
    m_caption = new QLabel(tr("Schedule Next Review"), this);
    QFont font(QStringLiteral("Helvetica"), 9, QFont::Light);
    font.setItalic(false);
    m_caption->setFont(font);
    m_caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_caption);
    column->addSpacing(3);
}

void RescheduleBar::setWeekdayTexts(const QString& inTwoDays, const QString& inThreeDays)
{
    m_control->setSegmentText(RescheduleDates::InTwoDays, inTwoDays);
    m_control->setSegmentText(RescheduleDates::InThreeDays, inThreeDays);
}

void RescheduleBar::renewMenus(bool hourMenus, const std::function<QMenu*(int segment)>& menuFor)
{
    // The control deletes the menu it replaces.
    for (int segment = RescheduleDates::Today; segment <= RescheduleDates::InThreeDays; ++segment)
        m_control->setSegmentMenu(segment, hourMenus ? menuFor(segment) : nullptr);
    // Someday lies past this range and so gets no menu here.
    for (int segment = RescheduleDates::ByDays; segment <= RescheduleDates::ByMonths; ++segment)
        m_control->setSegmentMenu(segment, menuFor(segment));
}

void RescheduleBar::segmentClicked(int segment)
{
    // The control reports the deselection below as well.
    if (!m_control->isSegmentSelected(segment) || !m_dateFor)
        return;
    // An invalid date is passed on rather than dropped, because it tells the receiver to set no
    // review date.
    const QDateTime date = m_dateFor(segment);
    emit rescheduleRequested(RescheduleDates::withTimeOfDaySetting(date));
    m_control->setSegmentSelected(segment, false);
}

void RescheduleBar::hourChosen(QAction* action)
{
    int segment = -1;
    int hour = -1;
    // The parse comes last, so the -1 placeholders never reach m_dateFor: the code goes on only
    // once both numbers were read and checked.
    if (!action || !m_dateFor || !RescheduleDates::readHourChoice(action->data().toString(), &segment, &hour))
        return;
    emit rescheduleRequested(RescheduleDates::atHour(m_dateFor(segment), hour));
    m_control->setSegmentSelected(segment, false);
}

void RescheduleBar::dateChosen(QAction* action)
{
    if (!action)
        return;
    const QDateTime date = action->data().toDateTime();
    // An entry without a date is none of the bar's; it must not clear review dates.
    if (!date.isValid())
        return;
    // Minutes are dropped: an entry picked at 14:37 gives its day at 14:00.
    emit rescheduleRequested(RescheduleDates::atHour(date, KyClock::currentDateTime().time().hour()));
}
