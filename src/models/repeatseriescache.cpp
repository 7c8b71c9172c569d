/*
 * Passes the change feed's batches to noteChanges for as long as this object lives.
 */
#include "models/repeatseriescache.h"

#include "storage/kychangefeed.h"

RepeatSeriesCache::RepeatSeriesCache(QObject* parent)
    : QObject(parent)
{
    connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this,
            [this](const KyChangeBatch& batch) { noteChanges(batch); });
}
