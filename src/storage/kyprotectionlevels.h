#ifndef KYPROTECTIONLEVELS_H
#define KYPROTECTIONLEVELS_H

#include <QString>

// The names of the protection levels a task or project can carry.
class KyProtectionLevels
{
public:
    // Translated name of a level; anything but 1 to 5 is "Unclassified".
    static QString name(int level);
};

#endif // KYPROTECTIONLEVELS_H
