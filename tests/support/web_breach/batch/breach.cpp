// A batch file that uses the web server: the layer check must refuse this tree (only radon-model's
// program, cli/main.cpp, joins the two).
#include "web/serve_command.h"
