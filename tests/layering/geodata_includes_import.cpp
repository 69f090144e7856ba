// The sampling layer serves the importer and the region masks; it never
// reaches up into either.
#include "import/chart_cells.h"
