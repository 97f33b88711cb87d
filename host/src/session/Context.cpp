// The session's log, clock and current-vessel stack.
#include "session/Session.h"

#include "session/context.h"

#include <cstdarg>
#include <ostream>

namespace host {

// Set by Host's constructor and switched by Host::Reset. The accessors below test it, as they may
// be called with no session open.
Session *g_session = nullptr;

// ---------------------------------------------------------------------------
// Logging and context

void LogLine(const std::string &line) {
    if (!g_session) return;
    g_session->log.push_back(line);
    if (g_session->logOut) *g_session->logOut << line << '\n' << std::flush;
}

void Log(const std::string &line) { LogLine(line); }

void Logf(const char *fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    // Text beyond 2047 characters is cut off, and the buffer is still terminated.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    LogLine(buf);
}

// Stops at the first NaN or infinity, so one call logs at most one warning however many values are
// bad.
bool Finite(const char *call, const Vessel *v, std::initializer_list<double> values) {
    for (double d : values)
        if (!std::isfinite(d)) {
            Logf("Warning: %s%s%s: a value that is not a finite number was refused", v ? v->name.c_str() : "",
                 v ? ": " : "", call);
            return false;
        }
    return true;
}

const char *CurrentVesselName() {
    // The top entry may be null, as in the step loop before its first callback; there is then no
    // name to give.
    if (!g_session || g_session->calls.empty() || !g_session->calls.back()) return nullptr;
    return g_session->calls.back()->name.c_str();
}

double CurrentSimTime() { return g_session ? g_session->simt : 0.0; }
bool SunNamed() { return g_session && g_session->sunNamed; }

const std::string &RootDir() {
    // Static, so the reference returned without a session stays valid.
    static const std::string none;
    return g_session ? g_session->root : none;
}

// Simulated seconds become days: simt = 43200 adds 0.5. Without a session the date is J2000, MJD
// 51544.5.
double Mjd() { return g_session ? g_session->mjd0 + g_session->simt / 86400.0 : 51544.5; }
double SimStep() { return g_session ? g_session->simdt : 0.0; }

CallScope::CallScope(Vessel *v) {
    if (g_session) g_session->calls.push_back(v);
}
// Pending deletions run only when the outermost scope closes, so no vessel is deleted by this
// flush under a callback still on the stack. Inside a step, Host::Step flushes at its end instead.
CallScope::~CallScope() {
    if (!g_session) return;
    g_session->calls.pop_back();
    if (g_session->calls.empty() && !g_session->inStep && !g_session->loading) FlushDeletions();
}
// Counts entries, null ones too, so it can be true while CurrentVesselName gives null.
bool InCallback() { return g_session && !g_session->calls.empty(); }

VesselScope::VesselScope(void *hVessel) {
    if (g_session) g_session->calls.push_back(VesselOf(hVessel));
}
VesselScope::~VesselScope() {
    if (!g_session) return;
    g_session->calls.pop_back();
    if (g_session->calls.empty() && !g_session->inStep && !g_session->loading) FlushDeletions();
}

}  // namespace host
