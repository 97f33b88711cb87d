// The stand-in host's internal model, shared by its source files (never seen
// by modules). See README.md for the design.
#ifndef ZELMAR_HOST_INTERNAL_H
#define ZELMAR_HOST_INTERNAL_H

#include <OrbiterAPI.h>
#include <VesselAPI.h>

#include "files/Files.h"
#include "world/Frames.h"
#include "world/Mesh.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

struct Module;
struct Mesh;
void Log(const std::string &line);

// The slots of the default vessel lines, in the order the default save writes them.
enum Slot {
    SLOT_STATUS,
    SLOT_BASE,
    SLOT_POS,
    SLOT_HEADING,
    SLOT_ALT,
    SLOT_RPOS,
    SLOT_RVEL,
    SLOT_ELEMENTS,
    SLOT_AROT,
    SLOT_VROT,
    SLOT_ATTACHED,
    SLOT_RCSMODE,
    SLOT_AFCMODE,
    SLOT_PRPLEVEL,
    SLOT_THLEVEL,
    SLOT_DOCKINFO,
    SLOT_IDS,
    SLOT_NAVFREQ,
    SLOT_XPDR,
    SLOT_FLIGHTDATA,
    SLOT_COUNT
};

struct Attachment {
    std::uintptr_t token = 0;
    ::Vessel *owner = nullptr;
    bool toparent = false;
    VECTOR3 pos{}, dir{}, rot{};
    std::string id;
    bool loose = false;
    // The vessel on the other end and its point, or null.
    ::Vessel *mate = nullptr;
    Attachment *matePoint = nullptr;
};

struct AnimComponent {
    std::uintptr_t token = 0;
    ::Vessel *owner = nullptr;
    UINT anim = 0;
    double state0 = 0, state1 = 1;
    MGROUP_TRANSFORM *trans = nullptr;  // the module's object
    AnimComponent *parent = nullptr;
    std::vector<AnimComponent *> children;
};

struct Animation {
    double initial = 0;
    double state = 0;
    bool deleted = false;  // by DelAnimation: the id is kept so the others keep theirs
    std::vector<std::unique_ptr<AnimComponent>> comps;
};

struct MeshEntry {
    Mesh *mesh = nullptr;  // null when the mesh could not be loaded
    std::string name;
    VECTOR3 ofs{};
    WORD vis = MESHVIS_EXTERNAL;
    bool empty = false;  // a slot left by DelMesh or skipped by InsertMesh
};

// Where a vessel is. A root vessel landed on Earth is held in the planet
// frame (so it turns with the Earth); other root vessels in the global frame
// relative to their body; a child is placed by its attachment.
struct Place {
    int status = 0;          // 0 free flight, 1 landed
    std::string body = "Earth";
    double lng = 0, lat = 0, hdg = 0;  // landed [rad]
    MATRIX3 Rpl = identity();          // landed: vessel -> planet frame
    double height = 0;                 // landed: frame above ground [m]
    VECTOR3 rpos{}, rvel{}, vrot{};    // free flight, relative to body, global axes
    MATRIX3 Rgl = identity();          // free flight: vessel -> global
    bool baseOnly = false;             // placed by a BASE line the stand-in cannot resolve
    bool posRead = false;              // a POS line was taken: a later BASE line does not undo it
    bool placed = false;               // a status has been applied
    bool onTouchdown = false;          // landed: stands on its touchdown points
};

}  // namespace host

// The host's record of one vessel. Records of deleted vessels are kept (dead)
// so that a module's stale VESSEL object never reads freed memory.
class Vessel {
public:
    // What a step reads of every vessel comes first, in a few cache lines
    // (the record is some 1.7 KB): its handle, life, callbacks, parent, and
    // the landed frame its transforms use.
    std::uintptr_t id = 0;
    bool alive = true;
    bool deletePending = false;
    bool dying = false;  // ovcExit is running
    bool ownPreStep = true;        // its clbkPreStep may do something (not VESSEL2's empty one)
    VESSEL2 *callbacks = nullptr;  // iface when it is a VESSEL2 or later (its version is set by then)
    Vessel *parent = nullptr;
    host::Attachment *parentPoint = nullptr;  // the parent's point holding this vessel
    host::Attachment *ownPoint = nullptr;     // this vessel's point held by the parent
    // A landed vessel's frame as its transforms read it (World.cpp): its
    // origin in planet coordinates and place.Rpl, good in the epoch of
    // places they were taken in (every change of a place or an attachment
    // made or broken calls WorldMoved).
    struct LandedFrame {
        std::uint64_t epoch = 0;  // 0: none
        bool landedRoot = false;  // landed and hanging from nothing; then:
        VECTOR3 up{};             // SurfaceUp(lng, lat) * (kEarthRadius + height)
        MATRIX3 Rpl = identity();
    };
    mutable LandedFrame landedFrame;

    OBJHANDLE altFocus = nullptr;  // where the focus goes if this vessel is deleted with it
    std::string name, className, configPath;
    host::Module *module = nullptr;
    VESSEL *iface = nullptr;
    bool fromScenario = false;
    bool created = false;  // the creation sequence has finished

    double size = 1.0, emptyMass = 0.0, clipRadius = 0.0, visLimit = 0.0, spotLimit = -1.0;
    double muLng = 0.1, muLat = 0.1;
    bool enableFocus = true;
    std::vector<TOUCHDOWNVTX> touchdown;

    host::Place place;
    // The global pose last worked out (World.cpp): good while the date and
    // the world's epoch are those it was made at. The surface point's planet
    // coordinates are kept with the place values they were made from.
    struct PoseCache {
        std::uint64_t epoch = 0;  // 0: none
        double mjd = 0;
        host::world::Pose pose;
        bool haveUp = false;
        double lng = 0, lat = 0, height = 0;
        VECTOR3 up{};  // SurfaceUp(lng, lat) * (kEarthRadius + height)
    };
    mutable PoseCache poseCache;
    bool touched = false;  // in the watch's journal of changed vessels (Registry.cpp)
    unsigned char touchedWhat = 0;  // what changed since, Host::Changes' bits

    // Scenario lines kept for writing back.
    bool verbatim = false;                  // plain vessel: rawBody is written as read
    std::vector<std::string> rawBody;       // body lines as read (\r removed)
    std::vector<std::string> kept[host::SLOT_COUNT];
    std::vector<std::string> extra;         // unknown lines given to the default parser
    // A vessel loaded hanging from a parent: its place lines as read (POS,
    // HEADING, ALT, AROT) and where it stood when the load had finished. Its
    // place is its parent's to decide, and a parent's point moves only when
    // the module says so (often on the first step): until the vessel has
    // moved from where the load left it, a save writes the lines as read, so
    // that saving, loading and saving again gives the same file.
    std::vector<std::string> loadedPlace;
    std::string placeTaken[4];  // the last POS, HEADING, ALT, AROT line the host's parser took
    bool loadedPoseKnown = false;
    double loadedPose[4] = {0, 0, 0, 0};  // lng, lat, hdg, height
    MATRIX3 loadedRpl = identity();
    // The same for one that is not landed: its AROT line as read and its
    // global rotation when the load had finished.
    std::string loadedArot;
    bool loadedRotKnown = false;
    MATRIX3 loadedRgl = identity();
    // ATTACHED line waiting for all vessels to exist.
    bool attachPending = false;
    long long attachC = 0, attachP = 0;
    std::size_t attachKept = 0;  // its place among the kept ATTACHED lines
    std::string attachParent, attachLine;

    std::vector<std::unique_ptr<host::Attachment>> toParent, toChild;
    bool looseHold = false;                   // held by a loose point: orientation frozen
    MATRIX3 looseRot = identity();            // then: child -> parent rotation

    std::vector<host::MeshEntry> meshes;
    std::vector<host::Animation> anims;
    // shared_ptr keeps the deleter of the type made (PointLight, SpotLight):
    // LightEmitter, as in the SDK, has no virtual destructor.
    std::vector<std::shared_ptr<LightEmitter>> lights;
    VECTOR3 camOfs = {{0, 0, 0}}, camDir = {{0, 0, 1}};
    double camTilt = 0;

    OBJHANDLE Handle() const { return reinterpret_cast<OBJHANDLE>(id); }
    const char *Name() const { return name.c_str(); }
};

namespace host {

struct Module {
    std::string path;     // absolute path of the library
    std::string name;     // the Module key as written
    void *dl = nullptr;
    int refs = 0;
    VESSEL *(*ovcInit)(OBJHANDLE, int) = nullptr;
    void (*ovcExit)(VESSEL *) = nullptr;
};

struct Mesh {
    Mesh(std::string name, std::string path, std::shared_ptr<const world::MeshData> file)
        : name(std::move(name)), path(std::move(path)), file(std::move(file)), data(*this->file) {}
    std::string name, path;
    // As read from the file, never changed (a session may share it with
    // later ones: KeepParsedMeshes).
    std::shared_ptr<const world::MeshData> file;
    const world::MeshData &data;  // *file
};
bool IsMesh(MESHHANDLE h);

// The running session, one at a time.
struct Session;
extern Session *g_session;

// Handles (session/Registry.cpp). A vessel, attachment point or animation
// component is handed out as a token counted up from kFirstToken, never given
// twice in a session; the table holds at each token's index what it names,
// and nothing from the moment that goes away. A look-up is an index and a
// compare, and an unknown or stale handle finds nothing.
enum class HandleKind : unsigned char { NONE, VESSEL, ATTACHMENT, COMPONENT };
struct HandleEntry {
    void *object = nullptr;
    HandleKind kind = HandleKind::NONE;
};
const std::uintptr_t kFirstToken = 0x1000;
extern std::vector<HandleEntry> g_tokens;  // the running session's; empty without one
inline void *HandleObject(const void *h, HandleKind kind) {
    // Handles below kFirstToken wrap round to indices past the end.
    std::uintptr_t i = reinterpret_cast<std::uintptr_t>(h) - kFirstToken;
    if (i >= g_tokens.size()) return nullptr;
    const HandleEntry &e = g_tokens[i];
    return e.kind == kind ? e.object : nullptr;
}

// Registry look-ups; null for unknown or stale handles.
inline Vessel *VesselOf(OBJHANDLE h) { return static_cast<Vessel *>(HandleObject(h, HandleKind::VESSEL)); }
Vessel *FindVesselByName(std::string_view name);
inline Attachment *AttachmentOf(ATTACHMENTHANDLE h) {
    return static_cast<Attachment *>(HandleObject(h, HandleKind::ATTACHMENT));
}
inline AnimComponent *ComponentOf(ANIMATIONCOMPONENT_HANDLE h) {
    return static_cast<AnimComponent *>(HandleObject(h, HandleKind::COMPONENT));
}
inline bool IsVesselHandle(OBJHANDLE h) { return VesselOf(h) != nullptr; }
// The bodies' handles: tokens below those counted out to vessels and the rest.
inline OBJHANDLE SunHandle() { return reinterpret_cast<OBJHANDLE>(std::uintptr_t{1}); }
inline OBJHANDLE EarthHandle() { return reinterpret_cast<OBJHANDLE>(std::uintptr_t{2}); }
inline bool IsBodyHandle(OBJHANDLE h) { return h == SunHandle() || h == EarthHandle(); }
// A new token naming object (0 without a session); Unregister makes it stale.
std::uintptr_t NewToken(void *object, HandleKind kind);
void UnregisterToken(std::uintptr_t token);
void RegisterAttachment(Attachment *a);
void UnregisterAttachment(Attachment *a);
void RegisterComponent(AnimComponent *c);
void UnregisterComponent(AnimComponent *c);

// The session's clock (pure: nothing but the clock is read).
double Mjd() __attribute__((pure));
// The dates the clock keeps to, in days either side of MJD 0: within them the
// date still tells 0.01 s apart, the world's poses are finite numbers, and a
// save writes a date and poses that the loader reads back. A step that would
// leave them is refused; a scenario's date outside them is not taken.
constexpr double kClockDays = 1e9;
inline bool DateInRange(double mjd) { return mjd >= -kClockDays && mjd <= kClockDays; }
double SimStep() __attribute__((pure));

// The current-vessel stack (callbacks, family calls).
struct CallScope {
    explicit CallScope(Vessel *v);
    ~CallScope();
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;
};
bool InCallback();

// Log helpers.
void Logf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// A double argument check: false (and a log line naming the call) when any is not finite.
bool Finite(const char *call, const Vessel *v, std::initializer_list<double> values);
inline bool Finite3(const VECTOR3 &a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The version-2 record for a legacy one (oapi/Objects.cpp).
VESSELSTATUS2 StatusFromLegacy(const VESSELSTATUS &status);

// The watch's journal (session/Registry.cpp): the vessel's animation states,
// lights or attachment points (their number or place) may have changed;
// what: which of them (hostsim::Host::Changes' bits).
enum : unsigned { TOUCHED_ANIMATIONS = 1, TOUCHED_LIGHTS = 2, TOUCHED_ATTACHMENTS = 4, TOUCHED_ALL = 7 };
void Touched(Vessel *v, unsigned what = TOUCHED_ALL);

// Focus and order (session/Registry.cpp, session/Context.cpp).
Vessel *FocusVessel();
bool SetFocusVessel(Vessel *v);
std::vector<std::string> VesselNamesInOrder();
// The live vessels in creation order: how many, and the one at index (null
// outside 0..count-1).
size_t VesselCount();
Vessel *VesselAtIndex(long index);
const std::string &RootDir();
const char *CurrentVesselName();
double CurrentSimTime();
// The scenario's star system has a body named "Sun": true for Sol (the
// default); a scenario naming another system ("System Alpha") has none, and
// a look-up of "Sun" finds nothing.
bool SunNamed();

// Vessel life cycle (session/Lifecycle.cpp, session/Registry.cpp).
Vessel *CreateRuntimeVessel(const std::string &name, const std::string &className, const VESSELSTATUS2 *st,
                            std::string *why);
bool RequestDelete(Vessel *v, OBJHANDLE altFocus = nullptr);
// False when the object's clbkPreStep is VESSEL2's own, which does nothing
// (vessel/DefaultCallbacks.cpp).
bool HasOwnPreStep(const VESSEL2 *cb);

// World (World.cpp).
// Poses are kept between calls: whatever moves a vessel (its place, status
// or touchdown points, an attachment made, broken or moved, a vessel deleted)
// calls WorldMoved, and a change of date is seen by itself. A move of an
// attachment point alone (it carries children; no vessel's own place
// changes) calls PointsMoved.
void WorldMoved();
void PointsMoved();
const world::Pose &GlobalPose(const Vessel *v);
VECTOR3 GlobalPos(const Vessel *v);
// rot^T (glob - pos) of the vessel's global pose; for a landed vessel that
// hangs from nothing worked out in the planet frame,
// Rpl^T (Re^T (glob - Earth) - up), which may differ from the global pose's
// answer in the last bits.
VECTOR3 GlobalToLocal(const Vessel *v, const VECTOR3 &glob);
// Holds the Earth's pose at date mjd for the life of the object: the step
// loop makes one for its length (the clock stands still while vessels step),
// so the vessels' transforms read the Earth once per step. The pose held
// before is held again at the end.
class StepEarth {
public:
    explicit StepEarth(double mjd);
    ~StepEarth();
    StepEarth(const StepEarth &) = delete;
    StepEarth &operator=(const StepEarth &) = delete;

private:
    bool wasHeld;
    world::Pose was;
};
MATRIX3 GlobalRot(const Vessel *v);
VECTOR3 BodyGlobalPos(OBJHANDLE body);
void PutDownOnTouchdown(Vessel *v);  // landed with default orientation at its place and heading
void PlaceLandedGiven(Vessel *v, const VECTOR3 &arot, double height);
// Surface coordinates of a vessel's global pose over Earth.
void SurfaceOf(const Vessel *v, double &lng, double &lat, double &hdg, double &height, MATRIX3 &Rpl);
void ApplyStatus(Vessel *v, const VESSELSTATUS2 &st);
void FillStatus(const Vessel *v, VESSELSTATUS2 &st);
bool IsLanded(const Vessel *v);
double SunElevationDeg(const Vessel *v);

// Attachments (World.cpp).
bool Attach(Vessel *parent, Attachment *pp, Vessel *child, Attachment *cp);
void Detach(Vessel *child);
void DetachAll(Vessel *v);

// Meshes (Meshes.cpp).
Mesh *LoadMesh(const std::string &name);
bool MeshCached(const std::string &name);
// Ends the session's store (its handles go stale); files kept by
// KeepParsedMeshes stay.
void ClearMeshes();
// Host::KeepParsedMeshes.
void KeepParsedMeshes(bool keep);

// Scenario lines (Scenario.cpp).
void DefaultParseLine(Vessel *v, const char *line, VESSELSTATUS2 *st);
void DefaultSaveLines(Vessel *v, File *f);
void DefaultLoadLoop(Vessel *v, File *f, VESSELSTATUS2 *st);

}  // namespace host

#endif
