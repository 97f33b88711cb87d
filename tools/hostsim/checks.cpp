/*
 * Holds a script's commands against the loaded scenario without running them, and throws a
 * RunError at the first one that cannot work. The commands are walked in script order, because
 * what is valid depends on the earlier ones: which vessels they delete, which editor they open and
 * which page they turn to. Control ids are compared with the dialog templates in the vessel's
 * module file. Where a template or the words about a vessel's class cannot be had, the id is
 * passed over and raises no error.
 */
#include "checks.h"

#include "win32/DialogTemplate.h"
#include "win32/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace hostsim {

namespace {

struct Control {
    int id;
    std::string text;
    std::string kind;  // "button", "edit", "updown" ...
};

// The controls with an id of a dialog template in the module's resources,
// or nothing when it cannot be read.
std::optional<std::vector<Control>> TemplateControls(const std::string &modulePath, int templateId) {
    // Nothing and an empty list mean different things to the caller: nothing skips the check of
    // the id, while an empty list makes CheckId refuse every id.
    if (modulePath.empty() || templateId <= 0) return std::nullopt;
    auto resources = win32::ResourcesOfFile(modulePath);
    if (!resources) return std::nullopt;
    const win32::Resource *r = resources->Find(5 /* RT_DIALOG */, static_cast<WORD>(templateId));
    if (!r) return std::nullopt;
    try {
        win32::DialogTemplate t = win32::ParseDialogTemplate(r->data.data(), r->data.size());
        std::vector<Control> out;
        for (const auto &item : t.items)
            if (item.id != -1) out.push_back({item.id, item.text, win32::KindName(item.Kind(), item.className)});
        return out;
    } catch (const std::exception &) {
        // A template that cannot be parsed counts as unreadable, so it costs the check and not the
        // whole script.
        return std::nullopt;
    }
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lists the controls for an error message, the text in quotes where there is one: 101, 102 "Open".
std::string ControlList(const std::vector<Control> &controls) {
    std::string list;
    for (const auto &c : controls)
        list += (list.empty() ? "" : ", ") + std::to_string(c.id) + (c.text.empty() ? "" : " \"" + c.text + "\"");
    return list;
}

// kind: what the command needs ("edit", "updown"), or "" for any control.
void CheckId(const Invocation &c, int id, const std::vector<Control> &controls, const std::string &where,
             const std::string &kind = "") {
    for (const auto &k : controls)
        if (k.id == id) {
            // The first control with the id decides; a later one with the same id is not looked
            // at.
            if (kind.empty() || k.kind == kind) return;
            auto named = [](const std::string &kindName) {
                return kindName == "edit" ? std::string("an edit box")
                       : kindName == "updown" ? std::string("an up-down control")
                                              : "a " + kindName;
            };
            throw RunError(c.Where() + ": " + c.spec->name + ": control " + std::to_string(id) + " in " + where +
                           " is " + named(k.kind) + ", not " + named(kind));
        }
    // The nearest id, when one is near: ids of a dialog run in a narrow band.
    const Control *near = nullptr;
    // Looks at most 10 ids away, and the strict comparison keeps the earlier control on a tie:
    // asked for 102 with 100 and 104 in the list, it suggests 100.
    for (const auto &k : controls)
        if (std::abs(k.id - id) <= 10 && (!near || std::abs(k.id - id) < std::abs(near->id - id))) near = &k;
    throw RunError(c.Where() + ": " + c.spec->name + ": no control " + std::to_string(id) + " in " + where +
                   (near ? " (did you mean " + std::to_string(near->id) + "?)" : "") +
                   "; controls: " + ControlList(controls));
}

std::optional<int> Integer(const std::string &s) {
    auto v = ParseInteger(s);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

void CheckAgainstScenario(Session &s, const std::vector<Invocation> &commands) {
    Host &host = s.host();
    // Nothing is really deleted during the check, so the host still finds these vessels. That is
    // why the list is searched before the host is asked.
    std::vector<std::string> deleted;
    // The editor as the commands before this one leave it.
    std::string editorVessel;
    std::optional<std::vector<Control>> pageControls;
    std::string pageLabel;

    // Throws unless the vessel exists at this point of the script. Deleted names are compared
    // without regard to case.
    auto vessel = [&](const Invocation &c, const std::string &name) {
        for (const auto &d : deleted)
            if (Lower(d) == Lower(name))
                throw RunError(c.Where() + ": vessel '" + name + "' is deleted by an earlier command");
        if (!host.FindVessel(name)) throw RunError(c.Where() + ": " + s.UnknownVessel(name));
    };

    for (const Invocation &c : commands) {
        const std::string &cmd = c.spec->name;
        size_t n = c.args.size();
        if (cmd == "focus" || cmd == "family" || cmd == "pose" || cmd == "close" || cmd == "dialog" ||
            cmd == "editor" || cmd == "status" || cmd == "delete" || (cmd == "print" && n > 0)) {
            if (n > 0) vessel(c, c.Arg(0));
        } else if (cmd == "key" && n == 2) {
            vessel(c, c.Arg(0));
        } else if (cmd == "hud" && n > 0 && !ParseInteger(c.Arg(0))) {
            // The first argument of "hud" is taken for a vessel only when it is not an integer.
            vessel(c, c.Arg(0));
        }

        if (cmd == "focus" && !host.Describe(c.Arg(0)).value("enable_focus", true))
            throw RunError(c.Where() + ": vessel '" + c.Arg(0) + "' cannot take the focus");
        // Noted after the vessel's own check, so that this command passes, and a second "delete"
        // of the same vessel fails.
        if (cmd == "delete") deleted.push_back(c.Arg(0));
        if (cmd == "editor") {
            editorVessel = c.Arg(0);
            // A newly opened editor has no known page yet; ids are not checked until a "page"
            // command has found one.
            pageControls.reset();
            pageLabel.clear();
        }
        // With two arguments "click" names a vessel and a control of its dialog; with one it means
        // a control of the current editor page, handled at the end of the loop.
        if (cmd == "click" && n == 2) {
            vessel(c, c.Arg(0));
            const ClassWords *words = s.Words(c.Arg(0));
            auto id = Integer(c.Arg(1));
            if (words && words->dialog && id)
                if (auto controls = TemplateControls(host.ModulePath(c.Arg(0)), words->dialog))
                    CheckId(c, *id, *controls, "the control dialog of " + c.Arg(0));
        }
        if (cmd == "page" && !editorVessel.empty()) {
            const ClassWords *words = s.Words(editorVessel);
            // Cleared before the page is looked up, so that leaving early below cannot keep the
            // controls of the previous page for the commands that follow.
            pageControls.reset();
            if (!words || words->pages.empty()) continue;
            const ClassWords::Page *found = nullptr;
            // An exact label goes before one that differs in case: the second loop can set a page
            // just when this one found none.
            for (const auto &p : words->pages)
                if (p.label == c.Arg(0)) found = &p;
            for (const auto &p : words->pages)
                if (!found && Lower(p.label) == Lower(c.Arg(0))) found = &p;
            if (!found) {
                std::vector<std::string> labels;
                std::string list;
                for (const auto &p : words->pages) {
                    labels.push_back(p.label);
                    list += (list.empty() ? "" : ", ") + p.label;
                }
                std::string hint = Nearest(c.Arg(0), labels);
                throw RunError(c.Where() + ": page: no page '" + c.Arg(0) + "' in the editor of " + editorVessel +
                               (hint.empty() ? "" : " (did you mean '" + hint + "'?)") + "; pages: " + list);
            }
            pageLabel = found->label;
            // May come back as nothing, and then the ids of the following page commands go
            // unchecked.
            pageControls = TemplateControls(host.ModulePath(editorVessel), found->templateId);
        }
        bool pageCommand = (cmd == "click" && n == 1) || cmd == "type" || cmd == "spin";
        // "type" needs an edit box and "spin" an up-down control, while "click" takes any kind. An
        // id that is not an integer is passed over here.
        if (pageCommand && pageControls)
            if (auto id = Integer(c.Arg(0)))
                CheckId(c, *id, *pageControls, "the editor page \"" + pageLabel + "\"",
                        cmd == "type" ? "edit" : cmd == "spin" ? "updown" : "");
    }
}

}  // namespace hostsim
