// orvhost form PROGID: opens the form of a component and lets standard input
// drive it. It prints the form's description (one JSON line), then reads one
// JSON input line at a time ({"input":"text","control":"txtNome","value":"x"},
// "click", "tick", "choose", "tab", "focus", "tool", "toolChoose",
// "customize", "close", "describe"; "answer" while a message box is open) and
// prints the change feed, or the refusal, for each. It ends when the input
// ends or the form unloads. Exit status 1 when an input line was refused.
// A ProgID of a user component's entry class (IUserObject) is started over
// the company database as the shell starts it, with the session's services:
// on the keys given, else on a new record, for the menu sub-item given, else
// for the sub-item of SY_SUBVOCE that opens that component, with the macro
// project of ORV_MACRO_LIBRARY attached when that names one. A print/processing
// entry (IUserStampaElabBKG) is started with the run options of its sub-item.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "host/command.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/form_session.h"
#include "suite/db/engine.h"

namespace orv::host {

namespace {

// The menu sub-item that opens a component, "" when none does.
std::string subItemOf(const std::string& progId) {
    auto conn = db::connect(db::databaseSetting());
    const Variant params[] = {Variant(progId)};
    auto rows = conn->query("SELECT cod_subvoce FROM SY_SUBVOCE WHERE LOWER(cod_userservice) = LOWER(?) ORDER BY cod_subvoce",
                            params);
    return rows->next() ? vb::CStr(rows->value(0)) : std::string();
}

// The macro descriptor of the session: with ORV_MACRO_LIBRARY naming a macro
// project's library, the session allows macros, Libraries holds the macro
// system and the descriptor names the project; otherwise Nothing.
Variant macroDescriptor(Variant& libraries, Variant& info) {
    const char* library = std::getenv("ORV_MACRO_LIBRARY");
    if (!library || !*library) return Variant::nothing();
    letProperty(info, "VBAAbilitato", Variant(true));
    std::vector<Variant> add{Variant("ORVSystem_clsVbaSystem"), createComponent("ORVSystem.clsVbaSystem")};
    call(libraries, "Aggiungi", add);
    Variant gest = createComponent("ORVSystem.clsVbaGest");
    letProperty(gest, "Name", Variant(std::filesystem::path(library).stem().string()));
    letProperty(gest, "Libreria", Variant(std::string(library)));
    return gest;
}

// True when `entry` is a print/processing entry (IUserStampaElabBKG).
bool isPrintEntry(const Variant& entry) {
    try {
        query<IDispatch>(entry.asUnknown())->getIdOfName("frmAvvioStampaElab");
        return true;
    } catch (const ComError&) {
        return false;
    }
}

// Starts a print/processing entry as the menu does, interactively with the run
// options of its sub-item (description, processing type and report of SY_SUBVOCE).
Ref<forms::Form> startPrintJob(Variant& entry, const std::string& subVoce, Variant& libraries) {
    auto conn = db::connect(db::databaseSetting());
    const Variant key[] = {Variant(subVoce)};
    auto rows = conn->query("SELECT des_subvoce, ind_tipo_elab, des_rpt FROM SY_SUBVOCE WHERE cod_subvoce = ?", key);
    if (!rows->next()) throw ComError(vberr::InvalidCall, "the menu sub-item " + subVoce + " is not in SY_SUBVOCE", "orvhost");
    auto column = [&](int i) {
        const Variant v = rows->value(i);
        return v.isNull() || v.isEmpty() ? std::string() : vb::CStr(v);
    };
    Variant opzioni = createComponent("ORVSystem.clsElabOpzioni");
    letProperty(opzioni, "CodiceSubvoce", Variant(subVoce));
    letProperty(opzioni, "DesQueryUte", Variant(column(0)));
    letProperty(opzioni, "IndTipoElab", Variant(column(1)));
    letProperty(opzioni, "NomeReport", Variant(column(2)));
    rows.reset();
    Variant callback = Variant::nothing(), ind(int16_t{0}), pianifica = Variant::nothing();
    const Variant none = Variant::nothing();
    std::vector<Variant> a{Variant::byRef(callback), Variant(int32_t{0}), Variant(""), Variant(""), none, none,
                           Variant::byRef(libraries), Variant::byRef(opzioni), Variant(false), none, Variant::byRef(ind),
                           Variant::byRef(pianifica), Variant(false), Variant("0")};
    call(entry, "Avvia", a);
    Variant form = call(entry, "frmAvvioStampaElab");
    if (!form.isObject() || form.isNothing()) throw ComError(vberr::InvalidCall, "the entry opened no form", "orvhost");
    return query<forms::Form>(form.asUnknown());
}

// Starts an entry class as the shell does and gives its form.
Ref<forms::Form> start(const Command& self, Variant& entry, std::span<const std::string> args, Variant& libraries) {
    requireDatabase();
    std::string subVoce = args.size() > 1 ? args[1] : subItemOf(args[0]);
    if (subVoce.empty()) throw ComError(vberr::InvalidCall, "no menu sub-item (SY_SUBVOCE) opens " + args[0], "orvhost");
    Variant tr = createComponent("ORVTransazione.clsTransazione"), info = createComponent("ORVSystem.clsInfoSystem");
    libraries = createComponent("ORVClientApp.clsLibraries");
    std::vector<Variant> init{Variant::byRef(tr), Variant::byRef(info)};
    call(libraries, "Inizializza", init);
    if (isPrintEntry(entry)) {
        if (args.size() > 2) throw ComError(vberr::InvalidCall, args[0] + " takes no keys", "orvhost");
        return startPrintJob(entry, subVoce, libraries);
    }
    Variant callback = Variant::nothing(), bag = Variant::nothing(), vbaGest = macroDescriptor(libraries, info);
    const Variant none = Variant::nothing(), missing = Variant::missing();
    if (args.size() > 2) {
        std::vector<std::string> keys(args.begin() + 2, args.end());
        Variant chiavi(SafeArray::ofStrings(keys));
        std::vector<Variant> a{Variant::byRef(callback), Variant::byRef(chiavi), Variant(), Variant(subVoce), Variant(""),
                               Variant::byRef(libraries), missing, missing, none, none, Variant::byRef(bag), vbaGest};
        call(entry, "Avvia", a);
    } else {
        std::vector<Variant> a{Variant::byRef(callback), Variant(subVoce), Variant(""), Variant::byRef(libraries),
                               missing, missing, none, none, Variant::byRef(bag), vbaGest};
        call(entry, "AvviaNuovo", a);
    }
    Variant form = call(entry, "UserForm");
    if (!form.isObject() || form.isNothing()) throw ComError(vberr::InvalidCall, args[0] + " opened no form", "orvhost");
    (void)self;
    return query<forms::Form>(form.asUnknown());
}

// While a component starts, before its form exists, a message box takes its
// answer from the input as the session's do; other input is refused.
void answerBeforeTheForm(const std::function<bool(std::string&)>& read, const std::function<void(const std::string&)>& write) {
    forms::answers().setResponder([read, write](const forms::Question& q) -> Variant {
        forms::Json announce = forms::Json::object();
        announce.set("messageBox", q.describe());
        write(announce.dump());
        for (std::string text; read(text);) {
            if (text.empty()) continue;
            try {
                forms::Input in = forms::Input::fromJson(forms::Json::parse(text));
                if (in.op == "answer") return forms::answerOf(in);
                throw ComError(vberr::InvalidCall, "a message box is open: only its answer is taken", "forms");
            } catch (const ComError& e) {
                forms::Json r = forms::Json::object();
                r.set("ok", false);
                r.set("number", static_cast<int64_t>(e.number()));
                r.set("error", e.description());
                write(r.dump());
            }
        }
        throw ComError(vberr::InvalidCall, "the input ended while the message box \"" + q.text + "\" was open", "forms");
    });
}

int runForm(std::span<const std::string> args) {
    const Command& self = *findCommand("form");
    if (args.empty()) return usageError(self, "a ProgID is needed");
    Variant object = createComponent(args[0]);
    auto form = query<forms::Form>(object.asUnknown());
    Variant libraries;
    if (!form) {
        bool entry = isPrintEntry(object);
        if (!entry) {
            try {
                query<IDispatch>(object.asUnknown())->getIdOfName("UserForm");
                entry = true;
            } catch (const ComError&) {
            }
        }
        if (!entry) throw ComError(vberr::TypeMismatch, args[0] + " is neither a form nor a user component", "orvhost");
        answerBeforeTheForm([](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); },
                            [](const std::string& line) { std::cout << line << "\n" << std::flush; });
        struct Quiet {
            ~Quiet() { forms::answers().setResponder({}); }
        } quiet;
        form = start(self, object, args, libraries);
    } else if (args.size() != 1) {
        return usageError(self, "a form takes no sub-item or keys");
    }
    forms::FormSession session(form);
    auto read = [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); };
    auto write = [](const std::string& line) { std::cout << line << "\n" << std::flush; };
    session.respondWith(read, write);
    struct Quiet {
        ~Quiet() { forms::answers().setResponder({}); }
    } quiet;
    form->Show();
    write(session.line(R"({"input":"describe"})"));
    for (std::string line; form->loaded() && read(line);) {
        if (line.empty()) continue;
        write(session.line(line));
    }
    return session.refusedAny() ? kExitFailed : kExitOk;
}

const bool added = addCommand({"form", "form PROGID [SUBITEM [KEY...]]",
                               "opens a component's form (a user component on KEY..., else on a new record), prints its "
                               "description and takes input lines from stdin",
                               &runForm});

}  // namespace
}  // namespace orv::host
