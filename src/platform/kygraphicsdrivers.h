#ifndef KYGRAPHICSDRIVERS_H
#define KYGRAPHICSDRIVERS_H

// Mesa's GL drivers, as the process has them loaded.
class KyGraphicsDrivers
{
public:
    // Keeps the drivers loaded so far in memory until the process ends. Mesa
    // unloads its driver when the application closes the display, before the
    // leak check of a sanitizer build runs at exit: the blocks the driver keeps
    // for the life of the process would then look leaked, with stacks in a
    // module that no longer exists. Kept loaded, they stay reachable.
    static void keepLoaded();
};

#endif // KYGRAPHICSDRIVERS_H
