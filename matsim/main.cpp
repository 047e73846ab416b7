/*
 * Passes runMatsim to runOnTerminal, whose result becomes the exit status.
 */
#include "matsim/matsim_program.h"
#include "terminal/program_main.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("MATSIM", radon::runMatsim, argc, argv);
}
