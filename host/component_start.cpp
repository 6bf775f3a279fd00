#include "host/component_start.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/command.h"
#include "host/session.h"
#include "host/shell_callback.h"
#include "platform/com/vb.h"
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

// The processing kind of a menu sub-item (SY_SUBVOCE.ind_tipo_elab), "" when it has none.
// The processing type and the report of a menu sub-item, as the menu hands them to its program.
struct MenuEntry {
    std::string indTipoElab, report;
};
MenuEntry menuEntryOf(const std::string& subVoce) {
    auto conn = db::connect(db::databaseSetting());
    const Variant params[] = {Variant(subVoce)};
    auto rows = conn->query("SELECT ind_tipo_elab, des_rpt FROM SY_SUBVOCE WHERE cod_subvoce = ?", params);
    if (!rows->next()) return {};
    return {vb::Trim(vb::textOf(rows->value(0))), vb::Trim(vb::textOf(rows->value(1)))};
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

// True when `object` has the member `name`.
bool hasMember(const Variant& object, const char* name) {
    try {
        query<IDispatch>(object.asUnknown())->getIdOfName(name);
        return true;
    } catch (const ComError&) {
        return false;
    }
}

// True when `entry` is a print/processing entry (IUserStampaElabBKG).

// Starts a print/processing entry as the menu does, interactively with the run
// options of its sub-item (description, processing type and report of SY_SUBVOCE).
Ref<forms::Form> startPrintJob(Variant& entry, const std::string& subVoce, Variant& libraries) {
    auto conn = db::connect(db::databaseSetting());
    const Variant key[] = {Variant(subVoce)};
    auto rows = conn->query("SELECT des_subvoce, ind_tipo_elab, des_rpt FROM SY_SUBVOCE WHERE cod_subvoce = ?", key);
    if (!rows->next()) throw ComError(vberr::InvalidCall, "the menu sub-item " + subVoce + " is not in SY_SUBVOCE", "orvhost");
    auto column = [&](int i) { return vb::textOf(rows->value(i)); };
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
    if (!form.holdsObject()) throw ComError(vberr::InvalidCall, "il programma non ha aperto alcuna finestra", "orvhost");
    return query<forms::Form>(form.asUnknown());
}

}  // namespace

bool isPrintEntry(const Variant& entry) { return hasMember(entry, "frmAvvioStampaElab"); }

bool isUserComponent(const Variant& object) {
    if (!object.holdsObject()) return false;
    return isPrintEntry(object) || hasMember(object, "UserForm");
}

Ref<forms::Form> startUserComponent(Variant& entry, const std::string& progId, std::string subVoce,
                                    std::span<const std::string> keys, Variant& libraries) {
    requireDatabase();
    if (subVoce.empty()) subVoce = subItemOf(progId);
    if (subVoce.empty()) throw ComError(vberr::InvalidCall, "no menu sub-item (SY_SUBVOCE) opens " + progId, "orvhost");
    Variant tr = createComponent("ORVTransazione.clsTransazione"), info = sessionInfo(tr);
    libraries = createComponent("ORVClientApp.clsLibraries");
    std::vector<Variant> init{Variant::byRef(tr), Variant::byRef(info)};
    call(libraries, "Inizializza", init);
    if (isPrintEntry(entry)) return startPrintJob(entry, subVoce, libraries);
    // The shell is the form's caller: it moves over the sub-item's records, its
    // current row the record the form opens on.
    Variant callback = shellCallback(subVoce), bag = Variant::nothing(), vbaGest = macroDescriptor(libraries, info);
    const Variant none = Variant::nothing(), missing = Variant::missing();
    const MenuEntry menu = menuEntryOf(subVoce);
    const Variant tipo(menu.indTipoElab);
    // The sub-item's report, which the form prints (none: the form has nothing to print).
    const Variant report = menu.report.empty() ? missing : Variant(menu.report);
    if (!keys.empty()) {
        Variant chiavi(SafeArray::ofStrings(std::vector<std::string>(keys.begin(), keys.end())));
        Variant bookmark = chiavi;
        std::vector<Variant> a{Variant::byRef(callback), Variant::byRef(chiavi), bookmark, Variant(subVoce), tipo,
                               Variant::byRef(libraries), report, missing, none, none, Variant::byRef(bag), vbaGest};
        call(entry, "Avvia", a);
    } else {
        std::vector<Variant> a{Variant::byRef(callback), Variant(subVoce), tipo, Variant::byRef(libraries),
                               report, missing, none, none, Variant::byRef(bag), vbaGest};
        call(entry, "AvviaNuovo", a);
    }
    Variant form = call(entry, "UserForm");
    if (!form.holdsObject()) throw ComError(vberr::InvalidCall, progId + " non ha aperto alcuna finestra", "orvhost");
    return query<forms::Form>(form.asUnknown());
}

}  // namespace orv::host
