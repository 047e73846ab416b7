// radon-model's main hands the server to the serve command: the one batch file that may use web.
#include "web/serve_command.h"
