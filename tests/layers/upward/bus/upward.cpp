// The bus may not read the scene table.
#include "scene/table/dsk_table_part.h"
