// base lies below every folder and may include none of them.
#include "settings/run_settings.h"
