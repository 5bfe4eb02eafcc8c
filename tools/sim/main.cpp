/*
 * Starts the program, passing DefaultRoot's folder as the default data folder.
 */
#include "engine/core/Resources.hpp"
#include "tools/sim/Options.hpp"

int main(int argc, char** argv) {
    return Sim::SimMain(argc, argv, Engine::Resources::DefaultRoot(argv[0], TRIMLINE_DATA_DIR).string());
}
