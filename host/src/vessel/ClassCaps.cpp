// VESSEL: its identity and class caps (name, class, focus, size, mass,
// visibility), the default scenario line parser and VESSEL::Create.
// The SDK declares some results const-qualified (const OBJHANDLE, const MESHHANDLE).
#pragma GCC diagnostic ignored "-Wignored-qualifiers"

#include "vessel/VesselApi.h"

using host::Live;
using host::NameOf;
using host::ObjJson;
using host::trace::Text;
using nlohmann::json;

// ---------------------------------------------------------------------------
// VESSEL

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : vessel(host::VesselOf(hVessel)), flightmodel((short)fmodel), version(0) {}

// Gives null once the vessel is no longer live, so callers must be ready for that.
const OBJHANDLE VESSEL::GetHandle() const {
    Vessel *v = Live(vessel);
    OBJHANDLE h = v ? v->Handle() : nullptr;
    HOST_TRACE("GetHandle", NameOf(vessel), json::array(), ObjJson(h));
    return h;
}

// Returns a writable pointer into the vessel's own name, valid only while the vessel lives and its
// name is not reallocated. Without a live vessel it is a shared empty string, so callers do not
// get null.
char *VESSEL::GetName() const {
    static char none[1] = {0};
    char *r = Live(vessel) ? &vessel->name[0] : none;
    HOST_TRACE("GetName", NameOf(vessel), json::array(), r);
    return r;
}

char *VESSEL::GetClassName() const {
    static char none[1] = {0};
    char *r = Live(vessel) ? &vessel->className[0] : none;
    HOST_TRACE("GetClassName", NameOf(vessel), json::array(), r);
    return r;
}

bool VESSEL::GetEditorModule(char *fname) const {
    bool ok = false;
    std::string val;
    if (Vessel *v = Live(vessel)) {
        host::File f;
        // The order matters: the file's lines must be read before FindItem searches them. A null
        // fname comes last and makes the result false even when the item is found. On failure the
        // caller's buffer is untouched.
        if (!v->configPath.empty() && host::ReadLines(v->configPath, f.lines) &&
            host::FindItem(&f, "EditorModule", val) && fname) {
            // Copies the value with its terminating zero; the interface passes no length, so the
            // caller's buffer must be large enough.
            std::strcpy(fname, val.c_str());
            ok = true;
        }
    }
    HOST_TRACE("GetEditorModule", NameOf(vessel), json::array(), ok ? json(val) : json(false));
    return ok;
}

void VESSEL::SetEnableFocus(bool enable) const {
    HOST_TRACE("SetEnableFocus", NameOf(vessel), {enable});
    if (Vessel *v = Live(vessel)) v->enableFocus = enable;
}

bool VESSEL::GetEnableFocus() const {
    // Live is tested first, so the vessel is not read once it is gone.
    bool r = Live(vessel) && vessel->enableFocus;
    HOST_TRACE("GetEnableFocus", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetSize(double size) const {
    HOST_TRACE("SetSize", NameOf(vessel), {size});
    Vessel *v = Live(vessel);
    // A refused value leaves the former size in force; the other setters here that call Finite do
    // the same.
    if (v && host::Finite("SetSize", v, {size})) v->size = size;
}

double VESSEL::GetSize() const {
    double r = Live(vessel) ? vessel->size : 0.0;
    HOST_TRACE("GetSize", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetEmptyMass(double m) const {
    HOST_TRACE("SetEmptyMass", NameOf(vessel), {m});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetEmptyMass", v, {m})) v->emptyMass = m;
}

double VESSEL::GetEmptyMass() const {
    double r = Live(vessel) ? vessel->emptyMass : 0.0;
    HOST_TRACE("GetEmptyMass", NameOf(vessel), json::array(), r);
    return r;
}

double VESSEL::GetMass() const {
    // The mass is the empty mass alone, with no propellant added: after SetEmptyMass(1000) both
    // this and GetEmptyMass give 1000.
    double r = Live(vessel) ? vessel->emptyMass : 0.0;
    HOST_TRACE("GetMass", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetClipRadius(double rad) const {
    HOST_TRACE("SetClipRadius", NameOf(vessel), {rad});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetClipRadius", v, {rad})) v->clipRadius = rad;
}

void VESSEL::SetVisibilityLimit(double vislimit, double spotlimit) const {
    HOST_TRACE("SetVisibilityLimit", NameOf(vessel), {vislimit, spotlimit});
    Vessel *v = Live(vessel);
    // Both limits are tested in one call, so they change together or not at all.
    if (v && host::Finite("SetVisibilityLimit", v, {vislimit, spotlimit})) {
        v->visLimit = vislimit;
        v->spotLimit = spotlimit;
    }
}

void VESSEL::ParseScenarioLineEx(char *line, void *status) const {
    HOST_TRACE("ParseScenarioLineEx", NameOf(vessel), {Text(line)});
    // status is cast without a check, so it must point to a VESSELSTATUS2.
    if (Vessel *v = Live(vessel)) host::DefaultParseLine(v, line, static_cast<VESSELSTATUS2 *>(status));
}

OBJHANDLE VESSEL::Create(const char *name, const char *classname, const VESSELSTATUS &status) {
    // Creation works on the newer status layout, so the legacy one is converted first.
    VESSELSTATUS2 st = host::StatusFromLegacy(status);
    std::string why;
    // Without a name or a class nothing is created and the result is null, with a warning below.
    Vessel *v = (name && classname) ? host::CreateRuntimeVessel(name, classname, &st, &why) : nullptr;
    if (!name || !classname) host::Log("Warning: VESSEL::Create without a name or a class");
    OBJHANDLE r = v ? v->Handle() : nullptr;
    // A static method has no vessel of its own, so the trace names the current one instead.
    HOST_TRACE("VESSEL::Create", host::CurrentVesselName(),
               {Text(name), Text(classname), json{{"status", status.status}}}, ObjJson(r));
    return r;
}
