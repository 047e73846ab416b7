/*
 * Starts the launcher by handing runRadon to the terminal runner.
 */
#include "radon/radon_flow.h"
#include "terminal/program_main.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("RADON", radon::runRadon, argc, argv);
}
