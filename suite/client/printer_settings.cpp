/*
 * Finds the printer for a report key and lets the person choose another. The set-up window writes
 * the choice with SaveSetting and printerOf reads it back under the same application key and
 * section, so the two objects are linked only by that setting. Both sides check against
 * machinePrinters, which reads the environment at each call; a kept printer missing from the list
 * is passed over but not erased, and counts again once it is back. Set-up calls are logged in one
 * list shared by all instances.
 */
#include "suite/client/printer_settings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/tab_control.h"
#include "platform/settings/settings.h"

namespace orv::client::printers {

using namespace orv::vb;
using VT = orv::VarType;

namespace {

// Created at first use and kept for the life of the process; entries are only added.
std::vector<std::string>& classLog() {
    static std::vector<std::string> log;
    return log;
}

// Each entry ends with a line break, the last one too; an empty log gives empty text.
Variant joined() {
    std::string s;
    for (const std::string& c : classLog()) s += c + "\n";
    return Variant(s);
}

// The fourth panel of a status bar, when the object is one and has it.
void showOnStatusBar(const Variant& bar, const std::string& printer) {
    if (!bar.holdsObject()) return;
    // Another kind of object gives a null pointer and is passed over. The raw pointer stays valid
    // after query's temporary reference ends because bar still holds the object.
    auto* status = dynamic_cast<forms::StatusBar*>(query<forms::Control>(bar.deref().asUnknown()).get());
    // Panels are numbered from 1, so a bar with fewer than four is left untouched.
    if (status && status->panels() >= 4) status->setPanelText(4, networkText(printer));
}

// The set-up window of one key.
class clsFinestraStampante final : public DispatchObject<clsFinestraStampante, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsFinestraStampante;
        static const ClassInfo info =
            Members<T>("clsFinestraStampante", "", guid("{7B1D4E52-93A0-4C6F-8E21-5D0F3A6B9C14}"), Guid{})
                .let("NomeOggetto", {param("v", VT::String)}, [](T& o, CallArgs& a) { o.nome_ = CStr(a[0]); return Variant(); })
                .get("NomeOggetto", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.nome_); })
                .let("ChiaveOggetto", {param("v", VT::String)}, [](T& o, CallArgs& a) { o.chiave_ = CStr(a[0]); return Variant(); })
                .get("ChiaveOggetto", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.chiave_); })
                .method("Show", {optParam("a_intModale"), optParam("a_frmOwner")}, VT::Empty,
                        [](T& o, CallArgs&) {
                            o.show();
                            return Variant();
                        })
                .build();
        return info;
    }

private:
    void show() {
        // Logged before the checks, so refused and cancelled calls appear too: name Bolla with key
        // B1 gives Show(Bolla|B1).
        classLog().push_back("Show(" + nome_ + "|" + chiave_ + ")");
        // The choice is stored under the key, so without one there would be nowhere to keep it; an
        // empty name is accepted.
        if (chiave_.empty()) throw vbError(vberr::InvalidCall, "la finestra di impostazione della stampante non ha una chiave");
        const std::string scelta = forms::ChoosePrinter(nome_, printerOf(chiave_));
        // Returning before SaveSetting leaves the earlier choice in place.
        if (scelta.empty()) return;
        const std::vector<std::string> all = machinePrinters();
        // The list is read after the dialog closes, and the name must match exactly, including
        // upper and lower case.
        if (std::find(all.begin(), all.end(), scelta) == all.end())
            throw vbError(vberr::InvalidCall, "la stampante " + scelta + " non e' installata su questo computer");
        settings::SaveSetting(kAppKey, kSection, chiave_, scelta);
    }

    // Set through NomeOggetto and ChiaveOggetto before Show: the name goes to the dialog, the key
    // selects the setting.
    std::string nome_, chiave_;
};

class clsImpostazioniStampa final : public DispatchObject<clsImpostazioniStampa, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsImpostazioniStampa;
        static const ClassInfo info =
            Members<T>("clsImpostazioniStampa", kProgId, guid("{7B1D4E52-93A0-4C6F-8E21-5D0F3A6B9C13}"), Guid{})
                .method("StampanteChiave",
                        {param("a_strChiave", VT::String), byRefParam("a_blnStampanteDisponibile"), optParam("a_objBarraStato"),
                         optParam("a_objToolbar")},
                        VT::String,
                        [](T&, CallArgs& a) {
                            const std::string printer = printerOf(CStr(a[0]));
                            // The flag is only ever turned False. When a printer is found the
                            // caller's value stays, so the caller has to set it to True
                            // beforehand.
                            if (printer.empty()) a[1].assign(Variant(false));
                            showOnStatusBar(a[2], printer);
                            return Variant(printer);
                        })
                .method("FinestraImpostazioni", {optByRefParam("a_objLibraries")}, VT::Object,
                        [](T&, CallArgs&) {
                            classLog().push_back("FinestraImpostazioni()");
                            // Each call makes a new window with no name or key; the returned
                            // reference keeps it alive once make's temporary one ends.
                            return Variant(Ref<IUnknown>(query<IUnknown>(static_cast<IDispatch*>(make<clsFinestraStampante>().get()))));
                        })
                .method("TestoStampanteRete", {param("a_strNome", VT::String)}, VT::String,
                        [](T&, CallArgs& a) { return Variant(networkText(CStr(a[0]))); })
                .get("ChiamateDellaClasse", {}, VT::String, [](T&, CallArgs&) { return joined(); })
                .build();
        return info;
    }
};

}  // namespace

std::vector<std::string> machinePrinters() {
    const char* env = std::getenv("ORV_STAMPANTI");
    if (!env) return {"Stampante predefinita"};
    std::vector<std::string> out;
    const SafeArray parts = Split(env, ";");
    // Names are trimmed and blank pieces dropped, so "A; ;B" gives A and B. The order is kept
    // because the first is the default.
    for (size_t i = 0; i < parts.size(); ++i)
        if (std::string p = Trim(CStr(parts.at(static_cast<int32_t>(i)))); !p.empty()) out.push_back(std::move(p));
    return out;
}

std::string printerOf(const std::string& key) {
    const std::vector<std::string> all = machinePrinters();
    // This test also protects all.front() below, which needs at least one element.
    if (all.empty()) return "";
    // An empty key skips the settings and so gets the default printer.
    const std::string kept = key.empty() ? std::string() : settings::GetSetting(kAppKey, kSection, key, "");
    return std::find(all.begin(), all.end(), kept) != all.end() ? kept : all.front();
}

std::string networkText(const std::string& name) {
    if (!name.starts_with("\\\\")) return name;
    const std::string rest = name.substr(2);
    const size_t cut = rest.find('\\');
    // The name is left alone when the server or the printer part is missing. Only the first
    // backslash after the server separates, so \\srv\a\b reads "a\b su srv".
    if (cut == std::string::npos || cut == 0 || cut + 1 == rest.size()) return name;
    return rest.substr(cut + 1) + " su " + rest.substr(0, cut);
}

ClassEntry classEntry() { return orv::classEntry<clsImpostazioniStampa>(); }

}  // namespace orv::client::printers
