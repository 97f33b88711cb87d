// The check of a script against the loaded scenario, made after the load and
// before the first command runs: every vessel name, editor page label and
// control id that the commands name must exist, so that a misspelt name on
// the last line of a long run stops it before it starts. Faults are
// RunErrors naming the script's file and line, the nearest existing name
// ("did you mean") and the list of what exists.
//
// Page labels and control ids are known from the classes' descriptions
// (words.h: the dialog's and pages' templates) and the templates in the
// vessels' modules; a vessel whose class has none is not checked beyond its
// name.
#ifndef ZELMAR_HOSTSIM_CHECKS_H
#define ZELMAR_HOSTSIM_CHECKS_H

#include "script.h"
#include "session.h"

#include <vector>

namespace hostsim {

void CheckAgainstScenario(Session &session, const std::vector<Invocation> &commands);

}  // namespace hostsim

#endif
