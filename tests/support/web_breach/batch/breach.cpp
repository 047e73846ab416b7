// A batch file that uses the web server: the layer check must refuse this tree (only radon-model's
// main.cpp may hand the server in).
#include "web/serve_command.h"
