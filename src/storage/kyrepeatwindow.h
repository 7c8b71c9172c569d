#ifndef KYREPEATWINDOW_H
#define KYREPEATWINDOW_H

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>

// Whether repeating series occur within one window, for the many series of one list
// or count. Each local-time conversion reads the time zone again, and the series of a
// list share their start times and candidate days, so the conversions are remembered
// by what they were asked: the answers are those of KyRepeatRules::occursWithin.
class KyRepeatWindow
{
public:
    // The window includes both bounds; an invalid till leaves it open.
    KyRepeatWindow(const QDateTime& from, const QDateTime& till);

    // The series of stored start and due date texts and a rule text.
    bool occurs(const QString& storedStart, const QString& storedDue, const QString& rule);

private:
    QDateTime read(const QString& stored);
    QDateTime localDateTime(const QDate& date, const QTime& time);

    QDateTime m_from;
    QDateTime m_till;
    QHash<QString, QDateTime> m_read;
    QHash<QPair<qint64, int>, QDateTime> m_local;
};

#endif // KYREPEATWINDOW_H
