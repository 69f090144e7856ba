// The region module's client is used only by the programs that load a
// module, never by settings.
#include "modules/region_module.h"
