/*
 * Starts runPitsim through runOnTerminal, whose result becomes the exit status.
 */
#include "pitsim/pit_program.h"
#include "terminal/program_main.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("PITSIM", radon::runPitsim, argc, argv);
}
