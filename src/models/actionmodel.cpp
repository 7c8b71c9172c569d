#include "actionmodel.h"

#include "storage/kydebug.h"

// ---- core, list composition and loading ----

// ---- end core, list composition and loading ----


// ---- creation, changes, contexts and attachments ----

// ---- end creation, changes, contexts and attachments ----
