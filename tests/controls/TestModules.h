// The test modules built beside these tests, loaded as the host loads a module.
#ifndef ZELMAR_TESTS_CONTROLS_TESTMODULES_H
#define ZELMAR_TESTS_CONTROLS_TESTMODULES_H

#include <windows.h>

#include <string>

// The path of test module name (e.g. "controls_resources").
std::string TestModulePath(const std::string &name);
// Loads it (once) and returns its load base, its HINSTANCE.
HINSTANCE LoadTestModule(const std::string &name);

#endif
