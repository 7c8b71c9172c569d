/*
 * Defines the interface's destructor out of line, giving its vtable one home.
 */
#include "models/listedtasks.h"

ListedTasks::~ListedTasks() = default;
