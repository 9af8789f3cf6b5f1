// Reaches into the bus's own queue.
#include "bus/message_ring.h"
