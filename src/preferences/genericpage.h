#ifndef GENERICPAGE_H
#define GENERICPAGE_H

#include <QWidget>

class QComboBox;
class QGroupBox;

// The General page of the preferences: task list order, review bars, the
// launcher badge, the drop frame and the proxy choice. Each control writes its
// setting the moment it changes.
class GenericPage : public QWidget
{
    Q_OBJECT
public:
    explicit GenericPage(QWidget* parent = nullptr);

signals:
    void reviewSettingsChanged();
    void iconSettingsChanged();
    void dropFrameSettingsChanged();

private slots:
    void updateItemSortOrderSelection(int index);
    void updateRescheduleReview(int index);
    void updateRescheduleToHour(int index);
    void updateRescheduleToMinute(int index);
    void updateReviewTimeSelection(int index);
    void updateDockIconBadgeSelection(int index);
    void updateDropFramePosition(int index);
    void updateDropFrameTimeOffsetToday(int index);
    void updateDropFrameTimeOffsetTomorrow(int index);
    void updateProxySelection(int index);

private:
    static void storeIndex(const QString& key, int index);
    QGroupBox* itemListGroup();
    // The hour and minute of the fixed reschedule time, usable only with that choice.
    QWidget* reviewTimeRow(bool fixedTime);
    QGroupBox* reviewGroup();
    QGroupBox* badgeGroup();
    QGroupBox* dropFrameGroup();
    QGroupBox* networkGroup();

    QComboBox* m_hourBox = nullptr;
    QComboBox* m_minuteBox = nullptr;
};

#endif // GENERICPAGE_H
