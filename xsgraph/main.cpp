/*
 * Starts the XSGRAPH flow on the terminal and returns its exit status.
 */
#include "terminal/program_main.h"
#include "xsgraph/xsgraph_flow.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("XSGRAPH", radon::runXsgraph, argc, argv);
}
