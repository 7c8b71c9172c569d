#ifndef KYDASHBOARDTILESETTINGS_H
#define KYDASHBOARDTILESETTINGS_H

#include <QString>
#include <QStringList>

// The stored list of dashboard tiles: list identifiers in display order, kept
// in the settings store as the array "projectDashboardTiles" (entries
// "dashboardTile") beside "projectDashboardTileCount". While the count is
// absent the four default tiles apply; once stored, even an empty list stays.
class KyDashboardTileSettings
{
public:
    static QStringList defaultTiles();
    // Whether a tile list has been stored (the count key is present).
    static bool isStored();
    // The stored list, or the default tiles when none is stored.
    static QStringList read();
    // As read(), but stores the default tiles at once when none is stored.
    static QStringList readOrStoreDefaults();
    // Replaces the stored list (an empty list is kept as such).
    static void save(const QStringList& tiles);
    // Removes every tile of uid when it is on the list, else appends it; saves
    // and answers the new list.
    static QStringList toggle(const QString& uid);
};

#endif // KYDASHBOARDTILESETTINGS_H
