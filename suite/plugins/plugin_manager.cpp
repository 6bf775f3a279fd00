/*
 * Forwards each hook call to the plug-ins listed for the registered class, in list order. The
 * kHooks table drives both ends: classInfo publishes one method per row, and Esegui takes from it
 * the name to call on each plug-in. A published method wraps its arguments by reference and passes
 * them to Esegui, which loads the plug-ins on first use and calls them one after the other.
 * RegistraClasse has to come first, since without a class Esegui returns at once.
 */
#include "suite/plugins/plugin_manager.h"

#include <array>
#include <sstream>

#include "platform/com/class_registry.h"
#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "suite/db/service_transaction.h"

namespace orv::plugins {
namespace {

// Each hook and its parameters, in call order. a_bln... are Booleans and
// a_en... the save action, by value; every other argument travels by reference.
struct HookRow {
    Hook hook;
    const char* name;
    // Names are separated by blanks and their order is the argument order. Where a list runs over
    // several literals, the blank at the end of each piece keeps two names from joining into one.
    const char* params;
};
constexpr std::array<HookRow, 8> kHooks = {{
    {Hook::PrimaDiLeggi, "PrimaDiLeggi",
     "a_objTransazione a_objInfoSystem a_avntValoriChiave a_vntErrori a_vntWarning a_blnWarningBloccanti "
     "a_objObjectParam a_blnTransazioneAttiva"},
    {Hook::DopoLeggi, "DopoLeggi",
     "a_objTransazione a_objInfoSystem a_avntValoriChiave a_vntArrayRecordset a_vntErrori a_vntWarning "
     "a_blnWarningBloccanti a_objObjectParam a_blnTransazioneAttiva"},
    {Hook::PrimaDiNuovo, "PrimaDiNuovo",
     "a_objTransazione a_objInfoSystem a_vntErrori a_vntWarning a_blnWarningBloccanti a_objObjectParam "
     "a_blnTransazioneAttiva"},
    {Hook::DopoNuovo, "DopoNuovo",
     "a_objTransazione a_objInfoSystem a_vntArrayRecordset a_vntErrori a_vntWarning a_blnWarningBloccanti "
     "a_objObjectParam a_blnTransazioneAttiva"},
    {Hook::PrimaDiSalva, "PrimaDiSalva",
     "a_objTransazione a_objInfoSystem a_vntArrayRecordset a_blnTransazioneAttiva a_enSaveAction a_vntErrori "
     "a_vntWarning a_clsGestVal a_blnWarningBloccanti a_objObjectParam a_objListaEventi"},
    {Hook::DopoSalva, "DopoSalva",
     "a_objTransazione a_objInfoSystem a_vntArrayRecordset a_blnTransazioneAttiva a_enSaveAction a_vntErrori "
     "a_vntWarning a_clsGestVal a_blnWarningBloccanti a_objObjectParam a_objListaEventi"},
    {Hook::PrimaDiCancella, "PrimaDiCancella",
     "a_objTransazione a_objInfoSystem a_vntArrayRecordset a_blnTransazioneAttiva a_avntErrori a_vntWarning "
     "a_blnWarningBloccanti a_objObjectParam a_objListaEventi"},
    {Hook::DopoCancella, "DopoCancella",
     "a_objTransazione a_objInfoSystem a_vntArrayRecordset a_blnTransazioneAttiva a_avntErrori a_vntWarning "
     "a_blnWarningBloccanti a_objObjectParam a_objListaEventi"},
}};

// The hook's numeric value is the index, so the rows must follow the order of the Hook values from
// 0. With a row out of place, a hook would reach the plug-ins under another hook's name.
const HookRow& rowOf(Hook h) { return kHooks[static_cast<size_t>(h)]; }

// Every parameter is optional: a caller forwards the lists it was given, and
// an omitted list reaches the plug-ins as omitted.
std::vector<ParamInfo> paramsOf(const HookRow& row) {
    std::vector<ParamInfo> out;
    std::istringstream in(row.params);
    for (std::string name; in >> name;) {
        // The prefix of the name decides how the argument is passed. An omitted Boolean is False,
        // except a_blnWarningBloccanti, which is True; an omitted save action is 0.
        if (name.starts_with("a_bln"))
            out.push_back(optParam(name, VarType::Boolean, Variant(name == "a_blnWarningBloccanti")));
        else if (name.starts_with("a_en"))
            out.push_back(optParam(name, VarType::Long, Variant(int32_t{0})));
        else
            out.push_back(optByRefParam(name));
    }
    return out;
}

}  // namespace

// Also drops the plug-ins already created, so registering again, even with the same name, makes
// the next hook read the table anew.
void clsCorrelation::RegistraClasse(const std::string& progId) {
    classe_ = progId;
    loaded_ = false;
    plugins_.clear();
}

// Reads the ProgIDs first and creates the objects afterwards. The members change only at the end:
// if the query or a creation raises, loaded_ stays false and the next hook tries again.
void clsCorrelation::load(Variant& transazione) {
    std::vector<std::string> progIds;
    {
        // This block ends the life of the recordset and the connection scope before any plug-in is
        // created.
        auto database = make<db::clsDB>();
        Variant own;
        ConnectionScope cn(*database, db::serviceTransaction(transazione, own));
        auto rs = cn.db().ApriRecordsetLettura(
            cn.transazione(), "SELECT cod_classe, cod_plugin FROM SY_PLUGIN ORDER BY prg_plugin", Variant::missing());
        // The class is compared here with sameName and not in the SQL text, so the match follows
        // the same name rule as the rest of the code.
        for (; !rs->Eof(); rs->MoveNext())
            if (sameName(vb::CStr(rs->Fields(Variant("cod_classe")).Value()), classe_))
                progIds.push_back(vb::CStr(rs->Fields(Variant("cod_plugin")).Value()));
    }
    std::vector<Ref<IUnknown>> made;
    for (const std::string& p : progIds) {
        try {
            made.push_back(CreateObject(p));
        } catch (const ComError& e) {
            // The new error names the plug-in and the class, which the original one need not do,
            // and keeps its description.
            throw ComError(vberr::CannotCreateObject,
                           "impossibile creare il plug-in " + p + " registrato per " + classe_ + ": " + e.description(),
                           kManagerProgId);
        }
    }
    plugins_ = std::move(made);
    // Set even when the list is empty, so a class without plug-ins does not query the table at
    // every hook.
    loaded_ = true;
}

void clsCorrelation::Esegui(Hook hook, std::span<Variant> args) {
    if (classe_.empty()) return;
    if (!loaded_) {
        Variant none;
        // In every row of kHooks the first parameter is the transaction, so the first argument is
        // the one to read through. A call with no arguments loads with an empty Variant.
        load(args.empty() ? none : args[0].deref());
    }
    const char* name = rowOf(hook).name;
    for (const Ref<IUnknown>& plugin : plugins_) {
        // Each plug-in reaches the caller's variables through slots of its own call.
        std::vector<Variant> slots;
        slots.reserve(args.size());
        for (Variant& a : args) slots.push_back(Variant::byRef(a));
        // An error raised by a plug-in leaves the loop, so the plug-ins after it do not receive
        // this hook.
        callByName(plugin.get(), name, InvokeKind::Method, slots);
    }
}

const ClassInfo& clsCorrelation::classInfo() {
    using T = clsCorrelation;
    static const ClassInfo info = [] {
        Members<T> m("clsCorrelation", kManagerProgId, guid("{D61B3F7E-0A25-4C89-B4E3-95F2A7C01D68}"),
                     IclsPlugInManager::iid);
        m.method("RegistraClasse", {param("a_strProgID", VarType::String)}, VarType::Empty, [](T& o, CallArgs& a) {
            o.RegistraClasse(a[0].asString());
            return Variant();
        });
        m.get("ClasseRegistrata", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.ClasseRegistrata()); });
        for (const HookRow& row : kHooks) {
            // Copied so that the handler, which outlives the loop, holds its own hook value.
            Hook h = row.hook;
            m.method(row.name, paramsOf(row), VarType::Empty, [h](T& o, CallArgs& a) {
                std::vector<Variant> args;
                args.reserve(a.size());
                // The references point at the slots of the incoming call, so what a plug-in
                // assigns reaches the caller through them.
                for (size_t i = 0; i < a.size(); ++i) args.push_back(Variant::byRef(a[i]));
                o.Esegui(h, args);
                return Variant();
            });
        }
        return m.build();
    }();
    return info;
}

}  // namespace orv::plugins
