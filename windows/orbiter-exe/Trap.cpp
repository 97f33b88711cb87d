// Where an export of the simulator's that the stand-in host does not
// implement leads: the module called it, so the run cannot go on as the
// simulator's would. The name goes to stderr and the program ends at once.
#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void ZelmarTrap(const char *name) {
    std::fprintf(stderr, "Orbiter.exe: a module called %s, which the stand-in host does not implement\n", name);
    std::fflush(stderr);
    std::_Exit(3);
}
