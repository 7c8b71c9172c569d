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

    // ---- end identifiers and escaping ----


    // ---- pills, protection levels, context tokens ----

    // ---- end pills, protection levels, context tokens ----


    // ---- stored dates, durations, repeat rules ----

    // ---- end stored dates, durations, repeat rules ----
};

#endif // KYHELPER_H
