// A model file that uses a console: the layer check must refuse this tree.
#include "console/console.h"
