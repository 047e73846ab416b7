/*
 * Passes runEnter to runOnTerminal, whose result becomes the exit status.
 */
#include "enter/enter_flow.h"
#include "terminal/program_main.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("ENTER", radon::runEnter, argc, argv);
}
