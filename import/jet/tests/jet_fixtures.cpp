#include "import/jet/tests/jet_fixtures.h"
