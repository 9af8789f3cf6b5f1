// The importer may use the scene table and the bus, but not the FILE stream beside it.
#include "bus/vxq_manager.h"
#include "scene/record_file/file_inp.h"
#include "scene/table/dsk_table.h"
#include "vxq/bus_manager.h"
