// The vessel registry: handles, names, records, deferred deletion and the focus.
#include "session/Session.h"

#include <cctype>

namespace host {

// ---------------------------------------------------------------------------
// Registry

std::vector<HandleEntry> g_tokens;

// The token is the entry's index moved up by kFirstToken, so the entry at index 2 gets kFirstToken
// + 2. Without a session nothing is stored and 0 comes back.
std::uintptr_t NewToken(void *object, HandleKind kind) {
    if (!g_session) return 0;
    g_tokens.push_back({object, kind});
    return kFirstToken + g_tokens.size() - 1;
}

void UnregisterToken(std::uintptr_t token) {
    // A token below kFirstToken wraps round to a huge unsigned index, so the single bound check
    // rejects it too.
    std::uintptr_t i = token - kFirstToken;
    // The slot is blanked and not erased: erasing would shift the later entries and make their
    // tokens stand for other objects.
    if (i < g_tokens.size()) g_tokens[i] = HandleEntry{};
}

Vessel *FindVesselByName(std::string_view name) {
    if (!g_session) return nullptr;
    // The lower-cased key is made in a buffer kept from call to call, so a
    // look-up allocates nothing once the buffer is long enough.
    static std::string key;
    key.assign(name);
    for (char &c : key) c = (char)std::tolower((unsigned char)c);
    auto it = g_session->byName.find(key);
    return it == g_session->byName.end() ? nullptr : it->second;
}

void RegisterAttachment(Attachment *a) {
    if (g_session) a->token = NewToken(a, HandleKind::ATTACHMENT);
}
void UnregisterAttachment(Attachment *a) { UnregisterToken(a->token); }
void RegisterComponent(AnimComponent *c) {
    if (g_session) c->token = NewToken(c, HandleKind::COMPONENT);
}
void UnregisterComponent(AnimComponent *c) { UnregisterToken(c->token); }

Vessel *NewRecord(const std::string &name, const std::string &className) {
    Session &s = *g_session;
    auto rec = std::make_unique<Vessel>();
    Vessel *v = rec.get();
    v->id = NewToken(v, HandleKind::VESSEL);
    v->name = name;
    v->className = className;
    s.records.push_back(std::move(rec));
    s.order.push_back(v);
    // A name already in the map now leads to the new vessel; the scenario loader rejects such
    // duplicates before it calls here.
    s.byName[Lower(name)] = v;
    s.listChanges.emplace_back(v, true);
    Touched(v);
    return v;
}

// True means the request was taken, not that the vessel is gone. A repeated request while one is
// pending replaces altFocus but queues nothing new.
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
        // The queue is swapped out so that a request made during a destruction lands in the
        // emptied queue: the loop over the batch is not disturbed, and the outer loop picks the
        // new one up.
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
    // The focus moves before either callback runs, so code called from them already sees the new
    // vessel as FocusVessel().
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
void Touched(Vessel *v, unsigned what) {
    if (!g_session || !v) return;
    // The bits add up over repeated calls, while the touched flag keeps the vessel from being
    // listed twice.
    v->touchedWhat |= static_cast<unsigned char>(what);
    if (v->touched) return;
    v->touched = true;
    g_session->touched.push_back(v);
}

size_t VesselCount() { return g_session ? g_session->order.size() : 0; }

Vessel *VesselAtIndex(long index) {
    if (!g_session || index < 0 || (size_t)index >= g_session->order.size()) return nullptr;
    return g_session->order[(size_t)index];
}

std::vector<std::string> VesselNamesInOrder() {
    std::vector<std::string> names;
    if (g_session)
        for (Vessel *v : g_session->order) names.push_back(v->name);
    return names;
}

}  // namespace host
