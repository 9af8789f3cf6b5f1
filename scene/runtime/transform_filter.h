// Removing chosen parts of a node's transform: position components, angles about single
// axes, and the scale of single columns (node locks and children's inheritance bits).
#pragma once

#include "vxq/matrix.h"

// Masks hold bit 0 for x, bit 1 for y, bit 2 for z. Locked position components become 0;
// locked angles become 0 with the scale kept; locked scale columns become unit length.
// All angles and all scales locked leave an identity linear part.
void FilterTransform(matrix& m, unsigned positionMask, unsigned rotationMask, unsigned scaleMask);
