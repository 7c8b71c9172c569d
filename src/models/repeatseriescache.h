#ifndef REPEATSERIESCACHE_H
#define REPEATSERIESCACHE_H

#include "models/repeatserieswindows.h"

#include <QObject>

// Repeating series windows kept for counts made on this object's thread, following
// the change feed by themselves.
class RepeatSeriesCache : public QObject, public RepeatSeriesWindows
{
    Q_OBJECT
public:
    explicit RepeatSeriesCache(QObject* parent = nullptr);
};

#endif // REPEATSERIESCACHE_H
