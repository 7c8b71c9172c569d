/*
 * Turns a level number into its name, looked up anew at each call, so that it follows the
 * translator installed then. QT_TRANSLATE_NOOP only marks the literals for extraction; its context
 * must match the one translated() asks for, or no translation is found.
 */
#include "kyprotectionlevels.h"

#include <QCoreApplication>

namespace {
// The translations keep these names under KyHelper, where they have always been.
QString translated(const char* text)
{
    return QCoreApplication::translate("KyHelper", text);
}
} // namespace

QString KyProtectionLevels::name(int level)
{
    switch (level) {
    case 1:
        return translated(QT_TRANSLATE_NOOP("KyHelper", "Controlled Unclassified"));
    case 2:
        return translated(QT_TRANSLATE_NOOP("KyHelper", "Restricted"));
    case 3:
        return translated(QT_TRANSLATE_NOOP("KyHelper", "Confidential"));
    case 4:
        return translated(QT_TRANSLATE_NOOP("KyHelper", "Secret"));
    case 5:
        return translated(QT_TRANSLATE_NOOP("KyHelper", "Top Secret"));
    default:
        return translated(QT_TRANSLATE_NOOP("KyHelper", "Unclassified"));
    }
}
