/*
 * Defines the global root handle, default-constructed on an unnamed top node.
 */
#include "xnode/xnode.h"

XNode DB;
