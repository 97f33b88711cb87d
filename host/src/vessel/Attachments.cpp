// VESSEL: attachment points, attaching and detaching children.
#include "vessel/VesselApi.h"

#include <algorithm>

using host::Live;
using host::NameOf;
using host::ObjJson;
using host::trace::Text;
using host::trace::Vec;
using nlohmann::json;

namespace {

// Shows a point by its id, not its token; a handle that resolves to nothing gives an empty value.
host::trace::Value AttJson(ATTACHMENTHANDLE h) {
    host::Attachment *a = host::AttachmentOf(h);
    return a ? host::trace::Value(a->id) : host::trace::Value();
}

// The ownership test behind the methods below that take an attachment handle: an unknown handle
// and another vessel's point both give null, so neither can be changed through this vessel.
host::Attachment *OwnAttachment(Vessel *v, ATTACHMENTHANDLE h) {
    host::Attachment *a = host::AttachmentOf(h);
    return a && a->owner == v ? a : nullptr;
}

// Returns a reference, because callers append to and erase from the vessel's own list.
std::vector<std::unique_ptr<host::Attachment>> &ListOf(Vessel *v, bool toparent) {
    return toparent ? v->toParent : v->toChild;
}

}  // namespace

// Attachments --------------------------------------------------------------

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir,
                                          const VECTOR3 &rot, const char *id, bool loose) const {
    Vessel *v = Live(vessel);
    ATTACHMENTHANDLE r = nullptr;
    if (v && host::Finite("CreateAttachment", v, {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z})) {
        auto a = std::make_unique<host::Attachment>();
        a->owner = v;
        a->toparent = toparent;
        a->pos = pos;
        a->dir = dir;
        a->rot = rot;
        // Ids are cut to eight characters: "PAYLOAD_01" is stored as "PAYLOAD_". A null id becomes
        // an empty one.
        a->id = id ? std::string(id).substr(0, 8) : "";
        a->loose = loose;
        host::RegisterAttachment(a.get());
        // Read before the move below, which hands the point to the list and leaves a null.
        r = reinterpret_cast<ATTACHMENTHANDLE>(a->token);
        ListOf(v, toparent).push_back(std::move(a));
        host::Touched(v, host::TOUCHED_ATTACHMENTS);
    }
    HOST_TRACE("CreateAttachment", NameOf(vessel), {toparent, Vec(pos), Vec(dir), Vec(rot), Text(id), loose},
               AttJson(r));
    return r;
}

bool VESSEL::DelAttachment(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Traced before the deletion, while the handle can still be resolved to its id.
    HOST_TRACE("DelAttachment", NameOf(vessel), {AttJson(attachment)}, a != nullptr);
    if (!a) return false;
    // Detach takes the child vessel. On a point towards a parent that is v itself; on a point
    // towards a child it is the mate. The link has to go while the point still exists.
    if (a->mate) host::Detach(a->toparent ? v : a->mate);
    host::UnregisterAttachment(a);
    auto &list = ListOf(v, a->toparent);
    // Destroys the point and closes the gap, so later indices drop by one: after deleting index 0,
    // the former index 1 is 0. A handle keeps naming the same point, an index may not.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto &p) { return p.get() == a; }), list.end());
    host::Touched(v, host::TOUCHED_ATTACHMENTS);
    return true;
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
    Vessel *v = Live(vessel);
    ATTACHMENTHANDLE r = nullptr;
    // An index past the end gives null, so callers can step through the points until they get one.
    if (v && i < ListOf(v, toparent).size()) r = reinterpret_cast<ATTACHMENTHANDLE>(ListOf(v, toparent)[i]->token);
    HOST_TRACE("GetAttachmentHandle", NameOf(vessel), {toparent, i}, AttJson(r));
    return r;
}

DWORD VESSEL::AttachmentCount(bool toparent) const {
    Vessel *v = Live(vessel);
    DWORD r = v ? (DWORD)ListOf(v, toparent).size() : 0;
    HOST_TRACE("AttachmentCount", NameOf(vessel), {toparent}, r);
    return r;
}

DWORD VESSEL::GetAttachmentIndex(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Stays at (DWORD)-1 for a point that this vessel does not own.
    DWORD r = (DWORD)-1;
    if (a) {
        auto &list = ListOf(v, a->toparent);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == a) r = (DWORD)i;
    }
    HOST_TRACE("GetAttachmentIndex", NameOf(vessel), {AttJson(attachment)}, r);
    return r;
}

const char *VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Points into the attachment's own string, so it is valid only as long as the attachment
    // exists.
    const char *r = a ? a->id.c_str() : nullptr;
    HOST_TRACE("GetAttachmentId", NameOf(vessel), {AttJson(attachment)}, Text(r));
    return r;
}

void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                                 const VECTOR3 &rot) const {
    HOST_TRACE("SetAttachmentParams", NameOf(vessel), {AttJson(attachment), Vec(pos), Vec(dir), Vec(rot)});
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    if (!a) {
        if (v) host::Logf("Warning: %s: SetAttachmentParams with an attachment it does not own", v->Name());
        return;
    }
    // All nine numbers are tested before anything is written, so a bad one cannot leave the point
    // half changed. Finite is called just in the failing case, and its result is dropped.
    if (!(host::Finite3(pos) && host::Finite3(dir) && host::Finite3(rot))) {
        host::Finite("SetAttachmentParams", v, {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z});
        return;
    }
    // The child's pose is worked out from its parent's points on demand, so it moves with them at once.
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
    // Comes after all three fields are written, so whatever it triggers finds the new values.
    host::PointsMoved();
    host::Touched(v, host::TOUCHED_ATTACHMENTS);
}

void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir, VECTOR3 &rot) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // For a point that is not this vessel's, the caller's three vectors are left as they were.
    if (a) {
        pos = a->pos;
        dir = a->dir;
        rot = a->rot;
    }
    HOST_TRACE("GetAttachmentParams", NameOf(vessel), {AttJson(attachment)},
               a ? json{{"pos", host::trace::VecJson(pos)}, {"dir", host::trace::VecJson(dir)}, {"rot", host::trace::VecJson(rot)}} : json(nullptr));
}

OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // The mate is the vessel at the other end: the child for a point towards a child, the parent
    // for a point towards a parent.
    OBJHANDLE r = a && a->mate ? a->mate->Handle() : nullptr;
    HOST_TRACE("GetAttachmentStatus", NameOf(vessel), {AttJson(attachment)}, ObjJson(r));
    return r;
}

bool VESSEL::AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment) const {
    Vessel *v = Live(vessel);
    Vessel *c = host::VesselOf(child);
    host::Attachment *pp = v ? OwnAttachment(v, attachment) : nullptr;
    // Checked against the child, not this vessel: each point must belong to the vessel on its own
    // side. A child handle that resolves to nothing leaves cp null, and the call fails before
    // Attach.
    host::Attachment *cp = c ? OwnAttachment(c, child_attachment) : nullptr;
    bool ok = v && c && pp && cp && host::Attach(v, pp, c, cp);
    HOST_TRACE("AttachChild", NameOf(vessel), {ObjJson(child), AttJson(attachment), AttJson(child_attachment)}, ok);
    return ok;
}

bool VESSEL::DetachChild(ATTACHMENTHANDLE attachment, double vel) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Works from the parent's side only: a point towards a parent is refused even when something
    // is attached to it.
    bool ok = a && !a->toparent && a->mate;
    if (ok) host::Detach(a->mate);
    HOST_TRACE("DetachChild", NameOf(vessel), {AttJson(attachment), vel}, ok);
    return ok;
}
