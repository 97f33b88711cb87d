// Key events: a key-state table as the host keeps it (0x80 while a key is
// down), and each press and release handed to the vessel's buffered-key
// callback with the table as it stands after the event.
#include "ui/HostUi.h"
#include "ui/UiState.h"

#include "session/context.h"

#include <cctype>
#include <cstring>

namespace hostui {

namespace {

struct KeyName {
    const char *name;
    int code;
};

// Several names may share one code. CodeOf accepts each of them, but NameOf reports the first
// entry with the code, so the order here decides the listing: "enter" is listed as "return" and
// "pageup" as "prior".
const KeyName KEYS[] = {
    {"ctrl", OAPI_KEY_LCONTROL}, {"lctrl", OAPI_KEY_LCONTROL}, {"rctrl", OAPI_KEY_RCONTROL},
    {"shift", OAPI_KEY_LSHIFT},  {"lshift", OAPI_KEY_LSHIFT},  {"rshift", OAPI_KEY_RSHIFT},
    {"alt", OAPI_KEY_LALT},      {"lalt", OAPI_KEY_LALT},      {"ralt", OAPI_KEY_RALT},
    {"space", OAPI_KEY_SPACE},   {"return", OAPI_KEY_RETURN},  {"enter", OAPI_KEY_RETURN},
    {"escape", OAPI_KEY_ESCAPE}, {"esc", OAPI_KEY_ESCAPE},     {"tab", OAPI_KEY_TAB},
    {"back", OAPI_KEY_BACK},     {"backspace", OAPI_KEY_BACK}, {"minus", OAPI_KEY_MINUS},
    {"equals", OAPI_KEY_EQUALS}, {"comma", OAPI_KEY_COMMA},    {"period", OAPI_KEY_PERIOD},
    {"slash", OAPI_KEY_SLASH},   {"semicolon", OAPI_KEY_SEMICOLON}, {"up", OAPI_KEY_UP},
    {"down", OAPI_KEY_DOWN},     {"left", OAPI_KEY_LEFT},      {"right", OAPI_KEY_RIGHT},
    {"home", OAPI_KEY_HOME},     {"end", OAPI_KEY_END},        {"prior", OAPI_KEY_PRIOR},
    {"pageup", OAPI_KEY_PRIOR},  {"next", OAPI_KEY_NEXT},      {"pagedown", OAPI_KEY_NEXT},
    {"insert", OAPI_KEY_INSERT}, {"delete", OAPI_KEY_DELETE},  {"numpadenter", OAPI_KEY_NUMPADENTER},
    {"f1", OAPI_KEY_F1},         {"f2", OAPI_KEY_F2},          {"f3", OAPI_KEY_F3},
    {"f4", OAPI_KEY_F4},         {"f5", OAPI_KEY_F5},          {"f6", OAPI_KEY_F6},
    {"f7", OAPI_KEY_F7},         {"f8", OAPI_KEY_F8},          {"f9", OAPI_KEY_F9},
    {"f10", OAPI_KEY_F10},       {"f11", OAPI_KEY_F11},        {"f12", OAPI_KEY_F12},
    {"numpad0", OAPI_KEY_NUMPAD0}, {"numpad1", OAPI_KEY_NUMPAD1}, {"numpad2", OAPI_KEY_NUMPAD2},
    {"numpad3", OAPI_KEY_NUMPAD3}, {"numpad4", OAPI_KEY_NUMPAD4}, {"numpad5", OAPI_KEY_NUMPAD5},
    {"numpad6", OAPI_KEY_NUMPAD6}, {"numpad7", OAPI_KEY_NUMPAD7}, {"numpad8", OAPI_KEY_NUMPAD8},
    {"numpad9", OAPI_KEY_NUMPAD9},
};

// Letters and digits in the order of their scan codes.
const int LETTER_CODES[26] = {
    OAPI_KEY_A, OAPI_KEY_B, OAPI_KEY_C, OAPI_KEY_D, OAPI_KEY_E, OAPI_KEY_F, OAPI_KEY_G, OAPI_KEY_H, OAPI_KEY_I,
    OAPI_KEY_J, OAPI_KEY_K, OAPI_KEY_L, OAPI_KEY_M, OAPI_KEY_N, OAPI_KEY_O, OAPI_KEY_P, OAPI_KEY_Q, OAPI_KEY_R,
    OAPI_KEY_S, OAPI_KEY_T, OAPI_KEY_U, OAPI_KEY_V, OAPI_KEY_W, OAPI_KEY_X, OAPI_KEY_Y, OAPI_KEY_Z};
// Indexed by the digit's value, so the 0 key comes first; CodeOf and NameOf both count on that.
const int DIGIT_CODES[10] = {OAPI_KEY_0, OAPI_KEY_1, OAPI_KEY_2, OAPI_KEY_3, OAPI_KEY_4,
                             OAPI_KEY_5, OAPI_KEY_6, OAPI_KEY_7, OAPI_KEY_8, OAPI_KEY_9};

// Lower-cases the name, then tries a single letter or digit before the table. Returns -1 for an
// unknown name and also for an empty one, which matches no entry.
int CodeOf(const std::string &name) {
    std::string n;
    for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return LETTER_CODES[n[0] - 'a'];
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return DIGIT_CODES[n[0] - '0'];
    for (const KeyName &k : KEYS)
        if (n == k.name) return k.code;
    return -1;
}

// The reverse of CodeOf, by linear search; a code found in none of the three tables comes back as
// its decimal number.
std::string NameOf(int code) {
    for (const KeyName &k : KEYS)
        if (k.code == code) return k.name;
    for (int i = 0; i < 26; ++i)
        if (LETTER_CODES[i] == code) return std::string(1, static_cast<char>('a' + i));
    for (int i = 0; i < 10; ++i)
        if (DIGIT_CODES[i] == code) return std::string(1, static_cast<char>('0' + i));
    return std::to_string(code);
}

// The host's key-state table, one per process as the keyboard is.
char g_keystate[256];

}  // namespace

// Cuts the combo at each '+': for "ctrl+f1" the first '+' is at 4, giving "ctrl", and the search
// goes on from 5, giving "f1". A trailing or doubled '+' leaves an empty part, which is thrown as
// an unknown key. Modifiers need not come first.
std::vector<int> ParseCombo(const std::string &combo) {
    std::vector<int> codes;
    std::size_t p = 0;
    if (combo.empty()) throw hostsim::Error("empty key combination");
    for (;;) {
        std::size_t q = combo.find('+', p);
        std::string part = combo.substr(p, q == std::string::npos ? std::string::npos : q - p);
        int code = CodeOf(part);
        if (code < 0) throw hostsim::Error("unknown key \"" + part + "\" in \"" + combo + "\"");
        // Compares codes, not names, so "ctrl+lctrl" is refused too. A repeated key would
        // otherwise be pressed while already down and released twice.
        for (int c : codes)
            if (c == code) throw hostsim::Error("key \"" + part + "\" twice in \"" + combo + "\"");
        codes.push_back(code);
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return codes;
}

nlohmann::json Key(hostsim::Host &host, const std::string &vessel, const std::string &combo) {
    Bind(host);
    // Parsed before the first event, so a bad combo throws without pressing anything.
    std::vector<int> codes = ParseCombo(combo);
    std::string name = VesselOrFocus(host, vessel);
    OBJHANDLE h = host.FindVessel(name);
    VESSEL *v = host.Interface(h);
    // The cast below is valid only from version 1 on.
    if (!v || v->Version() < 1) throw hostsim::Error("\"" + name + "\" has no key callback (not a VESSEL2)");
    VESSEL2 *v2 = static_cast<VESSEL2 *>(v);

    nlohmann::json events = nlohmann::json::array();
    auto deliver = [&](int code, bool down) {
        // Set before the callback, so a press sees its own key down and a release sees it up. The
        // table outlives this call, so each press needs its release below.
        g_keystate[code] = down ? static_cast<char>(0x80) : 0;
        int ret;
        {
            host::VesselScope scope(h);
            // The callback gets the table itself, not a copy. Its return value is only recorded;
            // whatever it is, the remaining events still go out.
            ret = v2->clbkConsumeBufferedKey(static_cast<DWORD>(code), down, g_keystate);
        }
        events.push_back({{"key", NameOf(code)}, {"code", code}, {"down", down}, {"ret", ret}});
    };
    for (int code : codes) deliver(code, true);
    // Reverse order keeps the modifiers down until the main key is up: "ctrl+f1" gives ctrl down,
    // f1 down, f1 up, ctrl up, so four events for two keys.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) deliver(*it, false);
    return {{"vessel", name}, {"combo", combo}, {"events", events}};
}

}  // namespace hostui
