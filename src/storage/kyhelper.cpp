#include "kyhelper.h"

#include "kydebug.h"

KyHelper::KyHelper(QObject* parent)
    : QObject(parent)
{
}

// ---- identifiers and escaping ----

// ---- end identifiers and escaping ----


// ---- pills, protection levels, context tokens ----

// ---- end pills, protection levels, context tokens ----


// ---- stored dates, durations, repeat rules ----

// ---- end stored dates, durations, repeat rules ----
