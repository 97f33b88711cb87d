// A vessel class file's generic keys and its attachment block.
#include "session/Session.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace host {

// BEGIN_ATTACHMENT ... END_ATTACHMENT: "P|C px py pz dx dy dz rx ry rz [id]"
// (P: a point to a parent, C: a point for a child).
static void ReadAttachmentBlock(Vessel *v, File *cfg) {
    bool in = false;
    for (const std::string &raw : cfg->lines) {
        // Matching is done on the line as LineText returns it. The loop ends at the first
        // END_ATTACHMENT, so a second block further down is not read.
        std::string l = LineText(raw);
        if (!in) {
            in = IStartsWith(raw, "BEGIN_ATTACHMENT");
            continue;
        }
        if (IStartsWith(l, "END_ATTACHMENT")) break;
        char kind = 0;
        double n[9];
        char id[16] = "";
        // Ten conversions, the kind and nine numbers, are the minimum; the id is the optional
        // eleventh and stays empty when absent. The width 15 leaves room in id for the closing
        // zero, and at most 8 characters are kept below.
        if (std::sscanf(l.c_str(), " %c %lf %lf %lf %lf %lf %lf %lf %lf %lf %15s", &kind, n, n + 1, n + 2, n + 3,
                        n + 4, n + 5, n + 6, n + 7, n + 8, id) < 10)
            continue;
        kind = (char)std::toupper((unsigned char)kind);
        if (kind != 'P' && kind != 'C') continue;
        auto a = std::make_unique<Attachment>();
        a->owner = v;
        a->toparent = kind == 'P';
        a->pos = _V(n[0], n[1], n[2]);
        a->dir = _V(n[3], n[4], n[5]);
        a->rot = _V(n[6], n[7], n[8]);
        a->id = std::string(id).substr(0, 8);
        // The registry takes the raw pointer before the move below; moving the unique_ptr leaves
        // the object at the same address.
        RegisterAttachment(a.get());
        (a->toparent ? v->toParent : v->toChild).push_back(std::move(a));
        Touched(v, TOUCHED_ATTACHMENTS);
    }
}

// Runs after clbkSetClassCaps, so a key that parses replaces the module's value, while a missing
// or unreadable one leaves it alone.
void ReadGenericKeys(Vessel *v, File *cfg) {
    std::string val;
    double d;
    bool b;
    VECTOR3 vec;
    if (FindItem(cfg, "Size", val) && ParseFloatItem(val, d) && std::isfinite(d)) v->size = d;
    if (FindItem(cfg, "Mass", val) && ParseFloatItem(val, d) && std::isfinite(d)) v->emptyMass = d;
    if (FindItem(cfg, "EnableFocus", val) && ParseBoolItem(val, b)) v->enableFocus = b;
    if (FindItem(cfg, "CameraOffset", val) && ParseVecItem(val, vec) && Finite3(vec)) v->camOfs = vec;
    if (FindItem(cfg, "TouchdownPoints", val)) {
        double p[9];
        if (std::sscanf(val.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", p, p + 1, p + 2, p + 3, p + 4, p + 5,
                        p + 6, p + 7, p + 8) == 9) {
            v->touchdown.clear();
            for (int i = 0; i < 3; ++i) {
                TOUCHDOWNVTX t;
                t.pos = _V(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
                // Mass was read above, so the file's own mass counts here; 1000 stands in when
                // none is set. The stiffness makes a force of m * G press a point in by 0.1: for m
                // = 1000 it is 10000 * G. The damping is the critical value for that mass and
                // spring.
                double m = v->emptyMass > 0 ? v->emptyMass : 1000.0;
                t.stiffness = m * G / 0.1;
                t.damping = 2 * std::sqrt(m * t.stiffness);
                t.mu = v->muLat;
                t.mu_lng = v->muLng;
                v->touchdown.push_back(t);
            }
        }
    }
    if (FindItem(cfg, "MeshName", val)) {
        MeshEntry e;
        e.mesh = LoadMesh(val);
        e.name = val;
        // Appended, not replaced: meshes the module added keep their indices.
        v->meshes.push_back(e);
    }
    ReadAttachmentBlock(v, cfg);
}

}  // namespace host
