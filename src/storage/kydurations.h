#ifndef KYDURATIONS_H
#define KYDURATIONS_H

#include <QCoreApplication>
#include <QString>

// Stored duration text "D:H:M" (also read: "H:M" and decimal hours "1,5" / "1.5").
// Unreadable parts read as 0, a value too large for the readers makes the whole
// duration 0; both fill errorText (when given) with a reason.
class KyDurations
{
    Q_DECLARE_TR_FUNCTIONS(KyDurations)
public:
    // "2d 03:30h" (short form) or "2 days, 3 hours, 30 minutes".
    static QString toReadable(const QString& duration, bool shortForm, QString* errorText = nullptr);
    // What the user typed ("2d 03:30h", "3h", "45m", "1.5h") to "D:H:M". Unreadable
    // input gives empty text and fills errorText: callers must then keep what is stored.
    static QString fromReadable(const QString& readable, QString* errorText = nullptr);

    static int days(const QString& duration, QString* errorText = nullptr);
    static int hours(const QString& duration, QString* errorText = nullptr);
    static int minutes(const QString& duration, QString* errorText = nullptr);
};

#endif // KYDURATIONS_H
