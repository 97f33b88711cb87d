// The running session's state and the functions its parts share
// (session/*.cpp); internal to the host library, never exported.
#ifndef ZELMAR_HOST_SESSION_SESSION_H
#define ZELMAR_HOST_SESSION_SESSION_H

#include "Host.h"
#include "Internal.h"
#include "Scenario.h"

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
    std::vector<std::string> log;
    std::ostream *logOut = nullptr;
    bool simStarted = false;

    double simt = 0, simdt = 0, mjd0 = 51544.5;

    std::deque<std::unique_ptr<Vessel>> records;  // every record ever made
    std::vector<Vessel *> order;                  // live vessels, creation order
    std::unordered_map<std::uintptr_t, Vessel *> byId;
    std::unordered_map<std::string, Vessel *> byName;  // lower-cased name
    std::map<std::string, std::unique_ptr<Module>> modules;  // by library path
    std::unordered_map<std::uintptr_t, Attachment *> atts;
    std::unordered_map<std::uintptr_t, AnimComponent *> comps;
    std::uintptr_t nextToken = 0x1000;

    Vessel *focus = nullptr;
    std::vector<Vessel *> calls;  // current-vessel stack
    bool inStep = false, loading = false, shuttingDown = false;
    std::vector<Vessel *> pendingDelete;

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
VESSEL2 *Callbacks(Vessel *v);
void InitVessel(Vessel *v);
VESSELSTATUS2 LoaderStatus();
void PostCreation(Vessel *v);
void DestroyVessel(Vessel *v);

// Scenario reading and writing (ScenarioIo.cpp).
void LoadScenarioFile(const std::string &pathOrName);
std::string BuildScenarioText();

#pragma GCC visibility pop

}  // namespace host

struct hostsim::Host::Impl {
    host::Session session;
};

#endif
