// A vessel module for the host's own tests: every callback and module hook
// writes one log line "hosttest: <what>", so a test can read back the order
// in which the host called them. Scenario key TESTKEY is the module's own;
// every other line goes to the default parser.
#include <Orbitersdk.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

void Note(const char *fmt, const char *a = "", const char *b = "") {
    char line[512];
    std::snprintf(line, sizeof line, fmt, a, b);
    oapiWriteLog(line);
}

class HostTestVessel final : public VESSEL4 {
public:
    HostTestVessel(OBJHANDLE h, int fmodel) : VESSEL4(h, fmodel) {}

    void clbkSetClassCaps(FILEHANDLE cfg) override {
        int tag = 0;
        char key[] = "TestTag";
        if (oapiReadItem_int(cfg, key, tag)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d", tag);
            Note("hosttest: %s clbkSetClassCaps tag %s", GetName(), buf);
        } else {
            Note("hosttest: %s clbkSetClassCaps", GetName());
        }
        SetSize(10.0);
        SetEmptyMass(500.0);
        static const TOUCHDOWNVTX td[3] = {{{{-1, -2, -1}}, 1e6, 1e5, 3, 3},
                                           {{{1, -2, -1}}, 1e6, 1e5, 3, 3},
                                           {{{0, -2, 1}}, 1e6, 1e5, 3, 3}};
        SetTouchdownPoints(td, 3);
        CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "UP");
        CreateAttachment(false, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "DOWN");
    }

    void clbkLoadStateEx(FILEHANDLE scn, void *status) override {
        Note("hosttest: %s clbkLoadStateEx", GetName());
        char *line;
        while (oapiReadScenario_nextline(scn, line)) {
            if (!strncmp(line, "TESTKEY", 7) && (line[7] == ' ' || !line[7]))
                std::snprintf(testKey, sizeof testKey, "%s", line + 7 + (line[7] ? 1 : 0));
            else
                ParseScenarioLineEx(line, status);
        }
    }

    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL4::clbkSaveState(scn);
        char key[] = "TESTKEY";
        if (testKey[0]) oapiWriteScenario_string(scn, key, testKey);
    }

    void clbkSetStateEx(const void *status) override {
        Note("hosttest: %s clbkSetStateEx", GetName());
        DefSetStateEx(status);
    }

    void clbkPostCreation() override { Note("hosttest: %s clbkPostCreation", GetName()); }

    void clbkFocusChanged(bool getfocus, OBJHANDLE hNew, OBJHANDLE hOld) override {
        char n[64] = "null", o[64] = "null";
        if (hNew) oapiGetObjectName(hNew, n, sizeof n);
        if (hOld) oapiGetObjectName(hOld, o, sizeof o);
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s new %s old %s", getfocus ? "gets" : "loses", n, o);
        Note("hosttest: %s clbkFocusChanged %s", GetName(), buf);
    }

    void clbkPreStep(double, double, double) override { Note("hosttest: %s clbkPreStep", GetName()); }
    void clbkPostStep(double, double, double) override {
        Note("hosttest: %s clbkPostStep", GetName());
        // TESTKEY frames: global points taken to the vessel's frame in its
        // step, one after another (the trace shows what the host answered).
        if (std::strcmp(testKey, "frames") != 0) return;
        VECTOR3 sun, earth, own, local;
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Sun")), &sun);
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Earth")), &earth);
        GetGlobalPos(own);
        for (const VECTOR3 &g : {sun, earth, own, sun, own + _V(1e3, -2e3, 3e3)}) Global2Local(g, local);
    }

    char testKey[256] = "";
};

}  // namespace

DLLCLBK void InitModule(HINSTANCE) { Note("hosttest: InitModule"); }
DLLCLBK void ExitModule(HINSTANCE) { Note("hosttest: ExitModule"); }

DLLCLBK VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel) {
    Note("hosttest: ovcInit");
    return new HostTestVessel(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL *vessel) {
    if (!vessel) return;
    Note("hosttest: %s ovcExit", vessel->GetName());
    delete static_cast<HostTestVessel *>(vessel);
}

DLLCLBK char *ModuleDate() {
    static char date[] = "Jan 02 2021";
    return date;
}

// Pulls in the SDK glue, as the real modules do.
void dummy();
void calldummy() { dummy(); }
