// The vessel registry: handles, names, records, deferred deletion and the focus.
#include "session/Session.h"

namespace host {

// ---------------------------------------------------------------------------
// Registry

static const std::uintptr_t kSunToken = 1, kEarthToken = 2;

OBJHANDLE SunHandle() { return reinterpret_cast<OBJHANDLE>(kSunToken); }
OBJHANDLE EarthHandle() { return reinterpret_cast<OBJHANDLE>(kEarthToken); }
bool IsBodyHandle(OBJHANDLE h) { return h == SunHandle() || h == EarthHandle(); }

std::uintptr_t NewToken() { return g_session ? g_session->nextToken++ : 0; }

Vessel *VesselOf(OBJHANDLE h) {
    if (!g_session || !h) return nullptr;
    auto it = g_session->byId.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_session->byId.end() ? nullptr : it->second;
}

bool IsVesselHandle(OBJHANDLE h) { return VesselOf(h) != nullptr; }

Vessel *FindVesselByName(const std::string &name) {
    if (!g_session) return nullptr;
    auto it = g_session->byName.find(Lower(name));
    return it == g_session->byName.end() ? nullptr : it->second;
}

Attachment *AttachmentOf(ATTACHMENTHANDLE h) {
    if (!g_session || !h) return nullptr;
    auto it = g_session->atts.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_session->atts.end() ? nullptr : it->second;
}

AnimComponent *ComponentOf(ANIMATIONCOMPONENT_HANDLE h) {
    if (!g_session || !h) return nullptr;
    auto it = g_session->comps.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_session->comps.end() ? nullptr : it->second;
}

void RegisterAttachment(Attachment *a) {
    if (!g_session) return;
    a->token = NewToken();
    g_session->atts[a->token] = a;
}
void UnregisterAttachment(Attachment *a) {
    if (g_session) g_session->atts.erase(a->token);
}
void RegisterComponent(AnimComponent *c) {
    if (!g_session) return;
    c->token = NewToken();
    g_session->comps[c->token] = c;
}
void UnregisterComponent(AnimComponent *c) {
    if (g_session) g_session->comps.erase(c->token);
}

Vessel *NewRecord(const std::string &name, const std::string &className) {
    Session &s = *g_session;
    auto rec = std::make_unique<Vessel>();
    rec->id = NewToken();
    rec->name = name;
    rec->className = className;
    Vessel *v = rec.get();
    s.records.push_back(std::move(rec));
    s.order.push_back(v);
    s.byId[v->id] = v;
    s.byName[Lower(name)] = v;
    return v;
}

bool RequestDelete(Vessel *v, OBJHANDLE altFocus) {
    if (!g_session || !v || !v->alive) return false;
    v->altFocus = altFocus;
    if (InCallback() || g_session->inStep || g_session->loading) {
        if (!v->deletePending) {
            v->deletePending = true;
            g_session->pendingDelete.push_back(v);
        }
    } else {
        DestroyVessel(v);
    }
    return true;
}

void FlushDeletions() {
    if (!g_session) return;
    while (!g_session->pendingDelete.empty()) {
        std::vector<Vessel *> batch;
        batch.swap(g_session->pendingDelete);
        for (Vessel *v : batch) DestroyVessel(v);
    }
}

bool ChangeFocus(Vessel *to) {
    Session &s = *g_session;
    if (!to || !to->alive || !to->enableFocus) return false;
    Vessel *from = s.focus;
    if (from == to) return true;
    s.focus = to;
    OBJHANDLE hNew = to->Handle(), hOld = from ? from->Handle() : nullptr;
    if (VESSEL2 *cb = Callbacks(from)) {
        CallScope scope(from);
        cb->clbkFocusChanged(false, hNew, hOld);
    }
    if (VESSEL2 *cb = Callbacks(to)) {
        CallScope scope(to);
        cb->clbkFocusChanged(true, hNew, hOld);
    }
    return true;
}

Vessel *FocusVessel() { return g_session ? g_session->focus : nullptr; }
bool SetFocusVessel(Vessel *v) { return g_session && ChangeFocus(v); }
std::vector<std::string> VesselNamesInOrder() {
    std::vector<std::string> names;
    if (g_session)
        for (Vessel *v : g_session->order) names.push_back(v->name);
    return names;
}

}  // namespace host
