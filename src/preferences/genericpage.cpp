/*
 * Builds a column of group boxes in which each control shows one QSettings entry. The builders
 * read the stored value through storedIndex, or directly for the proxy box, and connect the
 * control last, so that only a later change reaches its update slot. A slot stores the new value
 * through storeIndex first and then emits a signal, so a listener that reads the settings finds
 * the new value; the proxy slot hands its value to Qt instead. What the combo boxes store is the
 * position of the entry, so reordering a list changes the meaning of values already stored.
 */
#include "preferences/genericpage.h"

#include "models/kyitemsortsetting.h"
#include "storage/kyappbadgesetting.h"
#include "storage/kydebug.h"
#include "storage/kydropframesetting.h"
#include "storage/kyreschedulebarsetting.h"
#include "storage/kyreviewdatebarsetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// A group box whose grid has right-aligned labels in a 170-pixel column and the
// controls, stretched, beside them.
QGridLayout* groupGrid(QGroupBox* box)
{
    // The outer layout installs itself on the box and takes over the grid, so the caller must not
    // delete what it gets. Call this once per box, as a widget has only one layout.
    auto* outer = new QVBoxLayout(box);
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnStretch(1, 100);
    outer->addLayout(grid);
    return grid;
}

// The stored entry, or the default when the store holds no entry of the box.
int storedIndex(const QString& key, int fallback, int count)
{
    // Text that is no number and an index outside the list both give the fallback: with 5 entries,
    // a stored 4 is taken, while 5 or -1 is not. The fallback itself is not checked against the
    // list, and the bad entry stays in the store until the user picks another one.
    bool ok = false;
    const int index = QSettings().value(key, fallback).toInt(&ok);
    return ok && index >= 0 && index < count ? index : fallback;
}

QComboBox* comboBox(QWidget* parent, const QStringList& entries, const QString& key, int fallback)
{
    auto* box = new QComboBox(parent);
    box->addItems(entries);
    // The entries must be in the box by now, because their count is the upper bound for the stored
    // index; with an empty box every stored index would be turned down.
    box->setCurrentIndex(storedIndex(key, fallback, box->count()));
    return box;
}
}

namespace {

// A label, right-aligned, and its control beside it in a row of a group's grid.
void addRow(QWidget* owner, QGridLayout* grid, int row, const QString& label, QWidget* control)
{
    auto* text = new QLabel(label, owner);
    text->setBuddy(control);
    // Columns 0 and 1 are the ones groupGrid has given a width and a stretch. Adding the widgets
    // also makes them children of the group box, although they were created as children of the
    // page.
    grid->addWidget(text, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(control, row, 1);
}

// The box of a stored choice, named after its key.
QComboBox* namedComboBox(QWidget* parent, const QStringList& entries, const QString& key, int fallback)
{
    QComboBox* box = comboBox(parent, entries, key, fallback);
    // With this name, findChild can reach the box by its settings key.
    box->setObjectName(key);
    return box;
}

} // namespace

GenericPage::GenericPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // A braced list is evaluated from left to right, so the groups are built in the order in which
    // they are shown.
    for (QGroupBox* group : { itemListGroup(), reviewGroup(), badgeGroup(), dropFrameGroup(), networkGroup() })
        layout->addWidget(group);
    // The stretch takes the spare height, which keeps the groups together at the top of a tall
    // window.
    layout->addStretch();
}

// Each combo is set before it is connected, so building the page writes and emits nothing.
QGroupBox* GenericPage::itemListGroup()
{
    auto* itemList = new QGroupBox(tr("Item List"), this);
    QGridLayout* itemGrid = groupGrid(itemList);
    // Entries in the order of the sort orders.
    QComboBox* sortBox = namedComboBox(this,
        { tr("Flagged"), tr("Prioritized"), tr("Most Recent Entries"), tr("Due Next"), tr("Alphabetically") },
        KyItemSortSetting::key(), KyItemSortSetting::Default);
    // The signal comes only when the index really changes, so picking the current entry again
    // stores and emits nothing.
    connect(sortBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateItemSortOrderSelection);
    addRow(this, itemGrid, 0, tr("Sort Order:"), sortBox);

    // Entries in the order of the setting's kinds: off, at a fixed time, with hour menus.
    QComboBox* scheduleBox = namedComboBox(this, { tr("Off"), tr("On (fixed time)"), tr("On (time popup selection)") },
                                           KyRescheduleBarSetting::key(), KyRescheduleBarSetting::Default);
    connect(scheduleBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateRescheduleReview);
    addRow(this, itemGrid, 1, tr("Schedule Next Review Bar:"), scheduleBox);

    auto* timeLabel = new QLabel(tr("Next Review at:"), this);
    // The start state comes from the box and not from the store, so an invalid stored value has
    // already been replaced by the default. The call must come before setBuddy, because it creates
    // m_hourBox.
    QWidget* timeRow = reviewTimeRow(scheduleBox->currentIndex() == KyRescheduleBarSetting::AtFixedTime);
    timeLabel->setBuddy(m_hourBox);
    itemGrid->addWidget(timeLabel, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    itemGrid->addWidget(timeRow, 2, 1);
    return itemList;
}

// Fills both boxes, sets them to the stored time and leaves them in the members for
// updateRescheduleReview to switch on and off. The hour index is the hour itself, 0 to 23, but the
// minute index counts steps of five, 0 to 11.
QWidget* GenericPage::reviewTimeRow(bool fixedTime)
{
    QStringList hours;
    for (int hour = 0; hour < 24; ++hour) {
        // A twelve-hour clock shows 12 where the remainder is 0: hour 0 becomes 12 AM, 9 becomes
        // 09 AM, 12 becomes 12 PM and 13 becomes 01 PM.
        const int shown = hour % 12 == 0 ? 12 : hour % 12;
        hours << QStringLiteral("%1 %2").arg(shown, 2, 10, QLatin1Char('0'))
                     .arg(hour < 12 ? tr("AM") : tr("PM"));
    }
    QStringList minutes;
    for (int minute = 0; minute < 60; minute += 5)
        minutes << QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
    m_hourBox = new QComboBox(this);
    m_hourBox->setObjectName(QStringLiteral("rescheduleToHour"));
    m_hourBox->addItems(hours);
    m_minuteBox = new QComboBox(this);
    m_minuteBox->setObjectName(QStringLiteral("rescheduleToMinute"));
    m_minuteBox->addItems(minutes);
    // A disabled box still gets its stored time below, so the time is there as soon as the fixed
    // time is chosen.
    m_hourBox->setEnabled(fixedTime);
    m_minuteBox->setEnabled(fixedTime);
    // Without a usable entry the time is index 10 and index 0, which reads 10 AM and 00.
    m_hourBox->setCurrentIndex(storedIndex(QStringLiteral("rescheduleToHour"), 10, m_hourBox->count()));
    m_minuteBox->setCurrentIndex(storedIndex(QStringLiteral("rescheduleToMinute"), 0, m_minuteBox->count()));
    connect(m_hourBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateRescheduleToHour);
    connect(m_minuteBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateRescheduleToMinute);
    auto* timeRow = new QWidget(this);
    auto* timeLayout = new QHBoxLayout(timeRow);
    // Without margins of its own, the row lines up with the controls above it.
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(m_hourBox);
    timeLayout->addWidget(m_minuteBox);
    timeLayout->addStretch();
    return timeRow;
}

QGroupBox* GenericPage::reviewGroup()
{
    auto* review = new QGroupBox(tr("Review Next Steps"), this);
    // Entries in the order of the layouts: none, short, long.
    QComboBox* dateBarBox = namedComboBox(this, { tr("Off"), tr("Short (2 days)"), tr("Long (6 days)") },
                                          KyReviewDateBarSetting::key(), KyReviewDateBarSetting::Default);
    connect(dateBarBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateReviewTimeSelection);
    // The group has a single row, so its grid is not needed after this call.
    addRow(this, groupGrid(review), 0, tr("Date Selection Bar:"), dateBarBox);
    return review;
}

QGroupBox* GenericPage::badgeGroup()
{
    auto* badge = new QGroupBox(tr("Dock Icon"), this);
    // Entries in the order of the counts.
    QComboBox* badgeBox = namedComboBox(this,
        { tr("None"), tr("Next Review Today"), tr("Next Review Overdue"), tr("Items in Inbox") },
        KyAppBadgeSetting::key(), KyAppBadgeSetting::Default);
    connect(badgeBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateDockIconBadgeSelection);
    addRow(this, groupGrid(badge), 0, tr("Dock Icon:"), badgeBox);
    return badge;
}

QGroupBox* GenericPage::dropFrameGroup()
{
    auto* dropFrame = new QGroupBox(tr("Drop Frame"), this);
    QGridLayout* dropGrid = groupGrid(dropFrame);
    // Entries in the order of the positions. Those of the review times are hours after
    // the drop: none, then one to four.
    QComboBox* positionBox = namedComboBox(this, { tr("Show Left"), tr("Show Right"), tr("Don't show") },
                                           KyDropFrameSetting::positionKey(), KyDropFrameSetting::DefaultPosition);
    connect(positionBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateDropFramePosition);
    addRow(this, dropGrid, 0, tr("Show Drop Frame:"), positionBox);
    // Each offset box puts its own wording for index 0 in front of these four, which makes the
    // index equal to the hours: index 3 is +3 hours. That is also why a default given in hours can
    // serve as the fallback index.
    const QStringList laterHours = { tr("+1 hour"), tr("+2 hours"), tr("+3 hours"), tr("+4 hours") };
    QComboBox* todayBox = namedComboBox(this, QStringList{ tr("Immediately") } + laterHours,
                                        KyDropFrameSetting::todayOffsetKey(), KyDropFrameSetting::DefaultOffsetHours);
    connect(todayBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateDropFrameTimeOffsetToday);
    addRow(this, dropGrid, 1, tr("Time for Review Today:"), todayBox);
    QComboBox* tomorrowBox = namedComboBox(this, QStringList{ tr("Time of drop") } + laterHours,
                                           KyDropFrameSetting::tomorrowOffsetKey(),
                                           KyDropFrameSetting::DefaultOffsetHours);
    connect(tomorrowBox, &QComboBox::currentIndexChanged, this, &GenericPage::updateDropFrameTimeOffsetTomorrow);
    addRow(this, dropGrid, 2, tr("Time for Review Tomorrow:"), tomorrowBox);
    return dropFrame;
}

QGroupBox* GenericPage::networkGroup()
{
    auto* network = new QGroupBox(tr("Network Access"), this);
    auto* proxyBox = new QCheckBox(tr("Use system wide Proxy Server"), this);
    proxyBox->setObjectName(QStringLiteral("networkUseSystemProxy"));
    // A number other than 0 counts as on; a missing entry or text that is no number gives 0 and
    // leaves the box unticked.
    proxyBox->setChecked(QSettings().value(QStringLiteral("networkUseSystemProxy"), 0).toInt() != 0);
    // Connected after setChecked, so opening the page shows the stored choice without applying it
    // to Qt's network access.
    connect(proxyBox, &QCheckBox::stateChanged, this, &GenericPage::updateProxySelection);
    addRow(this, groupGrid(network), 0, tr("Proxy Server:"), proxyBox);
    return network;
}

void GenericPage::storeIndex(const QString& key, int index)
{
    QSettings settings;
    settings.setValue(key, index);
    // Writes the change out at once instead of leaving it to Qt's delayed write, so it is stored
    // before the caller emits its signal.
    settings.sync();
}

void GenericPage::updateItemSortOrderSelection(int index)
{
    kyDebug() << "updateItemSortOrderSelection:" << index;
    storeIndex(KyItemSortSetting::key(), index);
    emit reviewSettingsChanged();
}

void GenericPage::updateRescheduleReview(int index)
{
    kyDebug() << "updateRescheduleReview:" << index;
    storeIndex(KyRescheduleBarSetting::key(), index);
    emit reviewSettingsChanged();
    // The time boxes follow the choice just made. Switching them off leaves their stored hour and
    // minute alone, so going back to the fixed time brings the same time back.
    const bool fixedTime = index == KyRescheduleBarSetting::AtFixedTime;
    m_hourBox->setEnabled(fixedTime);
    m_minuteBox->setEnabled(fixedTime);
}

void GenericPage::updateRescheduleToHour(int index)
{
    kyDebug() << "updateRescheduleToHour:" << index;
    // The index is the hour of the day: 01 PM is stored as 13.
    storeIndex(QStringLiteral("rescheduleToHour"), index);
    emit reviewSettingsChanged();
}

void GenericPage::updateRescheduleToMinute(int index)
{
    kyDebug() << "updateRescheduleToMinute:" << index;
    // The stored number is the index and not the minutes: choosing 45 stores 9, so a reader has to
    // multiply by 5.
    storeIndex(QStringLiteral("rescheduleToMinute"), index);
    emit reviewSettingsChanged();
}

void GenericPage::updateReviewTimeSelection(int index)
{
    kyDebug() << "updateReviewTimeSelection:" << index;
    storeIndex(KyReviewDateBarSetting::key(), index);
    // The sort order, the reschedule bar and its time share this signal, which carries no
    // argument, so a listener cannot tell which of them has changed.
    emit reviewSettingsChanged();
}

void GenericPage::updateDockIconBadgeSelection(int index)
{
    kyDebug() << "updateDockIconBadgeSelection:" << index;
    storeIndex(KyAppBadgeSetting::key(), index);
    // The badge has its own signal, so a change here does not set off what listens for review
    // settings.
    emit iconSettingsChanged();
}

void GenericPage::updateDropFramePosition(int index)
{
    kyDebug() << "updateDropFramePosition:" << index;
    storeIndex(KyDropFrameSetting::positionKey(), index);
    emit dropFrameSettingsChanged();
}

void GenericPage::updateDropFrameTimeOffsetToday(int index)
{
    kyDebug() << "updateDropFrameTimeOffsetToday:" << index;
    // The index is stored as it is and equals the offset in hours, 0 to 4; the slot for tomorrow
    // does the same under its own key.
    storeIndex(KyDropFrameSetting::todayOffsetKey(), index);
    emit dropFrameSettingsChanged();
}

void GenericPage::updateDropFrameTimeOffsetTomorrow(int index)
{
    kyDebug() << "updateDropFrameTimeOffsetTomorrow:" << index;
    storeIndex(KyDropFrameSetting::tomorrowOffsetKey(), index);
    emit dropFrameSettingsChanged();
}

void GenericPage::updateProxySelection(int index)
{
    kyDebug() << "updateProxySelection:" << index;
    // The argument is a Qt::CheckState, in which a tick is 2. It is folded to a bool here, so that
    // the entry holds only 0 or 1.
    const bool useSystemProxy = index != 0;
    // This acts on the whole process straight away, so no signal is needed to pass the choice on.
    QNetworkProxyFactory::setUseSystemConfiguration(useSystemProxy);
    storeIndex(QStringLiteral("networkUseSystemProxy"), useSystemProxy ? 1 : 0);
}
