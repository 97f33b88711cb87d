// The stand-in host as a library: what hostsim and the tests drive.
//
// One Host is one simulation session over one install tree (the simulator's
// root: Modules/, Config/, Meshes/, Scenarios/). Modules are loaded from
// Modules/ by class path with dlopen as scenario vessels need them. Only one
// Host may exist at a time (the host API is a set of free functions).
//
// Failures that stop a run (unreadable scenario, bad scenario structure, an
// unwritable save) throw hostsim::Error with a message that names the file and,
// where there is one, the line. Problems the run survives (a class without
// module, a mesh that cannot be loaded, a bad value passed by a module) are
// written to the log.
#ifndef ZELMAR_HOST_HOST_H
#define ZELMAR_HOST_HOST_H

#include <OrbiterAPI.h>
#include <VesselAPI.h>

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

// Exported for the SDK glue in each module (C++ linkage, as the glue declares
// them): "Mmm dd yyyy" -> yy*10000 + mm*100 + dd (0 for a text of another
// form), and the module-load hook that logs the module and runs its
// InitModule (or opcDLLInit).
int Date2Int(char *date);
void InitLib(HINSTANCE hModule);

namespace host {
namespace world {
struct MeshData;
}
}  // namespace host

namespace hostsim {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Host {
public:
    // root: the install tree. Throws Error if it is not a directory.
    explicit Host(const std::string &root);
    // Deletes every vessel (ovcExit) and unloads every module.
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    const std::string &Root() const;

    // Ends this session as the destructor does (every vessel deleted with
    // ovcExit, the modules released, the log emptied) and starts another
    // over the same tree, as a new Host would, keeping only the log stream
    // and what the session found in the tree: the tree is taken to hold
    // still from one session to the next as within one (paths and class
    // files found stay found, a class found without a class file stays
    // missing, a file's lines are kept while stat() tells the same of it: a
    // file rewritten in place with the same size within the file system's
    // clock tick would not be seen; write it anew and rename it). For a
    // process that runs many sessions over a tree that holds still (the fuzz
    // targets).
    void Reset();

    // Off by default: each session reads its mesh files. On, a mesh file
    // read in one session is read again in a later one (of this process)
    // only when stat() tells another size, file or modification time of it,
    // and otherwise given as parsed then (its load messages too), for a
    // process that runs many sessions over a tree whose meshes hold still
    // (the fuzz targets). A file rewritten with the same size within the
    // file system's clock tick would not be seen: leave it off where that
    // may happen. Off forgets what was kept.
    static void KeepParsedMeshes(bool keep);

    // Log lines (warnings, notices, oapiWriteLog) are kept in memory and, when
    // a stream is set, also written to it as they come.
    void SetLogStream(std::ostream *out);
    const std::vector<std::string> &LogLines() const;

    // The call trace (JSON Lines, see trace.h); null switches it off. Calls are
    // named as the API names them: VESSEL methods by their method name
    // ("SetTouchdownPoints"), free functions by theirs ("oapiCreateVesselEx",
    // "Date2Int", "InitLib"), light methods as "LightEmitter::Activate" (traced
    // only when the state changes). Touchdown points are objects {pos,
    // stiffness, damping, mu, mu_lng}; status records objects with the
    // record's field names; animation transforms objects {type, mesh, groups,
    // ref, axis, angle}; animation components and lights their ids; files the
    // path relative to the root. Only calls made by module code are traced.
    void SetTraceStream(std::ostream *out);

    // Loads a scenario: a file path, or a name under Scenarios/ (".scn" may be
    // left out). Creates every vessel (ovcInit, clbkSetClassCaps,
    // clbkLoadStateEx), resolves attachments, then calls clbkPostCreation on
    // all of them. Throws Error before any vessel is created if the file
    // cannot be read or is malformed.
    void LoadScenario(const std::string &pathOrName);
    // The scenario text as a save would write it now.
    std::string ScenarioText();
    // The lines the vessel's module writes for it in a save, as they would
    // stand in its block now, without the host's default lines (pose, status,
    // attachment): a look at one module vessel's own saved state that costs
    // its save, not the scenario's. Empty for a plain or unknown vessel.
    std::string ModuleStateLines(OBJHANDLE hVessel);
    // How many times the host has called a vessel's clbkSaveState in this
    // session (a save, ScenarioText, ModuleStateLines).
    std::uint64_t SaveStateCalls() const;
    // Writes ScenarioText() to path; throws Error if it cannot be written.
    void SaveScenario(const std::string &path);
    // The path of the loaded scenario file.
    const std::string &ScenarioPath() const;

    double SimTime() const;
    double SimStep() const;
    double Mjd() const;
    // One simulation step of dt seconds: clbkPreStep then clbkPostStep for
    // every vessel in creation order (vessels created or deleted during the
    // step are handled as the simulator does: new ones start next step).
    void Step(double dt);

    // Vessels. Names are found without regard to case.
    OBJHANDLE FindVessel(const std::string &name) const;
    std::vector<std::string> VesselNames() const;  // creation order
    // The module's interface for the vessel, or null (plain vessel, bad handle).
    VESSEL *Interface(OBJHANDLE hVessel) const;
    // The number of animation ids the vessel has made (a deleted animation
    // keeps its id), 0 for a bad handle: what the vessel interface, which
    // has no such call, cannot tell a tool.
    UINT AnimationCount(OBJHANDLE hVessel) const;
    // The mesh in the vessel's mesh slot `index` (Describe's "meshes"
    // entry of that index) as the host read it from its file (world/Mesh.h),
    // shared and never changed: a tool draws what the host loaded without
    // reading the file again. Null for a bad handle, an index past the
    // vessel's meshes, an empty slot or a mesh that did not load.
    std::shared_ptr<const host::world::MeshData> MeshOf(OBJHANDLE hVessel, UINT index) const;
    // Creates a vessel at run time as oapiCreateVesselEx does (not traced).
    // Returns null (and logs why) when it cannot.
    OBJHANDLE CreateVessel(const std::string &name, const std::string &className,
                           const VESSELSTATUS2 &status);
    // Deletes the vessel (detaching it and its children, ovcExit). False if unknown.
    bool DeleteVessel(const std::string &name);
    // Moves the input focus, with clbkFocusChanged to the vessels that lose
    // and gain it. False if unknown or the vessel cannot take the focus.
    bool SetFocus(const std::string &name);
    std::string FocusName() const;

    // What may have changed since the last call, for a tool that watches the
    // vessels (one watcher per host): the live vessels whose animation
    // states, lights or attachment points (their number or place) may have
    // changed, in creation order; the names of vessels created (in creation
    // order) and deleted since. A vessel made and deleted in between is in
    // both lists. The first call tells everything since the host was made.
    struct Changes {
        // What may have changed of vessels[i] (kinds[i]): these bits.
        static constexpr unsigned char kAnimations = 1, kLights = 2, kAttachments = 4;
        std::vector<OBJHANDLE> vessels;
        std::vector<unsigned char> kinds;
        std::vector<std::string> created, deleted;
        bool Empty() const { return vessels.empty() && created.empty() && deleted.empty(); }
    };
    Changes TakeChanges();

    // The vessel's class as its scenario line or creation named it ("" for an
    // unknown vessel): Describe(name)["class"] without the rest.
    std::string ClassName(const std::string &vessel) const;
    // The name of the vessel's parent ("" when it hangs from none or is
    // unknown): Describe(name)["parent"] without the rest.
    std::string ParentName(const std::string &vessel) const;
    // The resolved class file of the vessel ("" if none or unknown vessel).
    std::string ClassConfigPath(const std::string &vessel) const;
    // The path of the vessel's loaded module ("" for a plain or unknown vessel).
    std::string ModulePath(const std::string &vessel) const;
    // The paths of the modules loaded now.
    std::vector<std::string> LoadedModules() const;

    // What the host sees of a vessel, as the `print` command shows it (null
    // for an unknown vessel). Angles in degrees, lengths in metres:
    //   {"name", "class", "status": "landed"|"orbiting", "body": "Earth",
    //    "size", "empty_mass", "focus": bool, "enable_focus": bool,
    //    "module": path|null,
    //    "position": {"longitude", "latitude", "heading", "height"},  // height
    //                 of the frame's origin above the ground; null off Earth
    //    "global": {"position": [x,y,z], "rotation": [[..],[..],[..]]},  // rows,
    //                 vessel -> global
    //    "parent": name|null,
    //    "attachments": [{"id", "toparent", "index", "position", "direction",
    //                     "rotation", "attached": name|null}],  // to-parent
    //                 points first, then to-child points, each in creation order
    //    "touchdown": [{"pos", "stiffness", "damping", "mu", "mu_lng"}],
    //    "friction": [mu_lng, mu_lat],
    //    "camera": {"offset", "direction", "tilt"},
    //    "meshes": [{"index", "name", "loaded", "offset", "visibility", "groups"}],
    //    "animations": [{"id", "state", "initial", "components"}],
    //    "lights": [{"type": "point"|"spot", "position", "direction", "range",
    //                "attenuation": [a0,a1,a2], "umbra", "penumbra",  // rad
    //                "diffuse", "specular", "ambient": [r,g,b,a], "intensity",
    //                "active"}],
    //    "sun_elevation"}
    nlohmann::json Describe(const std::string &name) const;
    // Every animated mesh group of the vessel at the current animation states
    // (null for an unknown vessel):
    //   {"name", "groups": [{"mesh", "group", "label", "animation", "state",
    //     "axis": [x,y,z], "angle_deg", "ref": [x,y,z] (state 0),
    //     "ref_moved": [x,y,z]}]}
    // A group moved by several components is listed once per component, in
    // creation order; the last entry of a group is its full transform.
    nlohmann::json Pose(const std::string &name) const;
    // The Sun's elevation [deg] as seen in the vessel's frame.
    double SunElevationDeg(OBJHANDLE hVessel) const;

private:
    struct Impl;
    Impl *impl;
};

}  // namespace hostsim

#endif
