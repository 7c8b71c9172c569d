#ifndef KYHELPER_H
#define KYHELPER_H

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

// Shared static helpers: identifiers, escaping, pills, protection levels,
// context tokens, stored dates, durations and repeat rules.
class KyHelper : public QObject
{
    Q_OBJECT
public:
    explicit KyHelper(QObject* parent = nullptr);

    // ---- identifiers and escaping ----
    // A new record identifier: UTC "yyyy-MM-dd HH:mm:ss zzz +0000/" and the host
    // name. Unique within the process: a repeated time moves on by 1 ms.
    static QString createNewUID();
    // The context model's form without milliseconds; a repeated time moves on by 1 s.
    static QString createNewUIDWithoutMilliseconds();
    // Every single quote doubled, for text that must stand between quotes
    // (SQL values are bound, never pasted).
    static QString dbescapeString(const QString& text);

    // ---- end identifiers and escaping ----


    // ---- pills, protection levels, context tokens ----

    // ---- end pills, protection levels, context tokens ----


    // ---- stored dates, durations, repeat rules ----

    // ---- end stored dates, durations, repeat rules ----
};

#endif // KYHELPER_H
