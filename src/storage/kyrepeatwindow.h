#ifndef KYREPEATWINDOW_H
#define KYREPEATWINDOW_H

#include "kyrepeatrules.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>

// Whether repeating series occur within one window, for the many series of one list
// or count. Qt reads the time zone again for every local-time conversion, which costs
// more than the test itself; so the stored dates are read as instants and given their
// local wall times from the C library's tables, and the candidates' moments, which the
// series of a list share, are remembered by what they were asked. The answers are
// those of KyRepeatRules::occursWithin.
class KyRepeatWindow
{
public:
    // The window includes both bounds; an invalid till leaves it open.
    KyRepeatWindow(const QDateTime& from, const QDateTime& till);

    // The series of stored start and due date texts and a rule text.
    bool occurs(const QString& storedStart, const QString& storedDue, const QString& rule);

private:
    KyRepeatRules::Instant read(const QString& stored);
    KyRepeatRules::Instant localInstant(const QDate& date, const QTime& time);

    KyRepeatRules::Instant m_from;
    KyRepeatRules::Instant m_till;
    QHash<QString, KyRepeatRules::Instant> m_read;
    QHash<QPair<qint64, int>, KyRepeatRules::Instant> m_local;
};

#endif // KYREPEATWINDOW_H
