#include "pit_program.h"
#include "program_main.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("PITSIM", radon::runPitsim, argc, argv);
}
