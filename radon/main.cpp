#include "program_main.h"
#include "radon_flow.h"

int main(int argc, char** argv) {
    return radon::runOnTerminal("RADON", radon::runRadon, argc, argv);
}
