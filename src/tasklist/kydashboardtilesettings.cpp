/*
 * Stores the dashboard's tile list in QSettings and supplies default tiles while none has been
 * saved. The presence of the count key, not its value, tells a list the user emptied from one
 * never stored. Changes go through save, which rewrites the whole array.
 */
#include "tasklist/kydashboardtilesettings.h"

#include "storage/kylistids.h"

#include <QSettings>

namespace {
// Stored lists are found by these texts: renaming the count key would bring the default tiles
// back.
const QString kCountKey = QStringLiteral("projectDashboardTileCount");
const QString kArrayKey = QStringLiteral("projectDashboardTiles");
const QString kEntryKey = QStringLiteral("dashboardTile");
} // namespace

QStringList KyDashboardTileSettings::defaultTiles()
{
    return { QString(KyListIds::Inbox), QString(KyListIds::ReviewOverdue), QString(KyListIds::ReviewToday),
             QString(KyListIds::ReviewThisWeek) };
}

bool KyDashboardTileSettings::isStored()
{
    return QSettings().contains(kCountKey);
}

QStringList KyDashboardTileSettings::read()
{
    QSettings settings;
    if (!settings.contains(kCountKey))
        return defaultTiles();
    QStringList tiles;
    // The length comes from the array's own size entry; the stored count is not used for it.
    const int size = settings.beginReadArray(kArrayKey);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        tiles << settings.value(kEntryKey, QString()).toString();
    }
    settings.endArray();
    return tiles;
}

QStringList KyDashboardTileSettings::readOrStoreDefaults()
{
    if (isStored())
        return read();
    const QStringList tiles = defaultTiles();
    save(tiles);
    return tiles;
}

void KyDashboardTileSettings::save(const QStringList& tiles)
{
    QSettings settings;
    // Entries of a longer list stored before would stay behind the new size.
    settings.remove(kArrayKey);
    // The explicit size makes QSettings record a length of 0 for an empty list, where no entry
    // would be written.
    settings.beginWriteArray(kArrayKey, int(tiles.size()));
    for (int i = 0; i < tiles.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kEntryKey, tiles.at(i));
    }
    settings.endArray();
    // Written for an empty list too, so that isStored() answers true and the defaults stay away.
    settings.setValue(kCountKey, int(tiles.size()));
    settings.sync();
}

QStringList KyDashboardTileSettings::toggle(const QString& uid)
{
    // With nothing stored this starts from the defaults: switching Inbox off then saves the other
    // three tiles as the user's own list.
    QStringList tiles = read();
    if (tiles.contains(uid, Qt::CaseSensitive))
        tiles.removeAll(uid);
    else
        tiles << uid;
    save(tiles);
    return tiles;
}
