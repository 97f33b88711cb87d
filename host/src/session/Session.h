// The running session's state and the functions its parts share
// (session/*.cpp); internal to the host library, never exported.
#ifndef ZELMAR_HOST_SESSION_SESSION_H
#define ZELMAR_HOST_SESSION_SESSION_H

#include "Host.h"
#include "world/Internal.h"
#include "scenario/Scenario.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

struct Session {
    std::string root;
    std::uint64_t saveStateCalls = 0;  // clbkSaveState calls made
    std::vector<std::string> log;
    std::ostream *logOut = nullptr;
    bool simStarted = false;

    double simt = 0, simdt = 0, mjd0 = 51544.5;
    bool sunNamed = true;  // the scenario's system is Sol (SunNamed)

    std::deque<std::unique_ptr<Vessel>> records;  // every record ever made
    std::vector<Vessel *> order;                  // live vessels, creation order
    std::unordered_map<std::string, Vessel *> byName;  // lower-cased name
    std::map<std::string, std::unique_ptr<Module>> modules;  // by library path

    Vessel *focus = nullptr;
    std::vector<Vessel *> calls;  // current-vessel stack
    bool inStep = false, loading = false, shuttingDown = false;
    std::vector<Vessel *> pendingDelete;
    // What Host::TakeChanges hands out next: vessels touched (Touched), and
    // vessels created or deleted, in the order it happened.
    std::vector<Vessel *> touched;
    std::vector<std::pair<Vessel *, bool>> listChanges;  // true: created
    std::vector<Vessel *> stepList;  // Host::Step's copy of order, kept for its memory
    bool anyOwnPreStep = false;      // a vessel with its own clbkPreStep was ever made

    ScnDoc doc;
    std::string scnPath;
};

#pragma GCC visibility push(hidden)

// Registry (Registry.cpp).
Vessel *NewRecord(const std::string &name, const std::string &className);
void FlushDeletions();
bool ChangeFocus(Vessel *to);

// Modules (Modules.cpp).
Module *LoadModule(const std::string &vesselName, const std::string &moduleName);
void ReleaseModule(Module *m);

// Class files (ClassFiles.cpp).
void ReadGenericKeys(Vessel *v, File *cfg);

// Life cycle (Lifecycle.cpp).
// The vessel's callbacks, or null (gone, plain, or a bare VESSEL).
inline VESSEL2 *Callbacks(Vessel *v) { return v && v->alive ? v->callbacks : nullptr; }
void InitVessel(Vessel *v);
VESSELSTATUS2 LoaderStatus();
void PostCreation(Vessel *v);
void DestroyVessel(Vessel *v);

// Scenario reading and writing (ScenarioIo.cpp).
void LoadScenarioFile(const std::string &pathOrName);
std::string BuildScenarioText();
// The module's own lines of the vessel's save (ScenarioIo.cpp).
std::string ModuleStateLines(Vessel *v);

#pragma GCC visibility pop

}  // namespace host

struct hostsim::Host::Impl {
    host::Session session;
};

#endif
