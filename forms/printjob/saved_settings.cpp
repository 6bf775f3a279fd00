/*
 * Puts an entry's saved settings back on the form, has them written, and deletes them. Loading
 * passes a row of tests (switch, location, folder, size, parse, owner) and touches no wrapper or
 * control until they have passed; a missing folder or file is a normal outcome without a message.
 * The field values go on first, by wrapper name, then the grids and lists by control name. Saving
 * builds no XML here: it gathers wrappers and controls into the argument list of the
 * background-run utilities. Loading and deleting find the file through the same place().
 */
#include "forms/printjob/saved_settings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/grids/grids.h"
#include "suite/interfaces/saved_settings_location.h"

namespace orv::printjob {
namespace {

using forms::FieldWrapper;

// A ComError raised while the file is being located passes through here; both callers catch it.
background::SavedSettingsPlace place(const SavedSettingsEntry& e) {
    return background::locateSavedSettings(e.elabSystem, e.infoSystem, e.subVoce, std::to_string(e.codQuery), e.nomeTestCase);
}

std::string attr(const xml::Node& n, const char* name) { return vb::textOf(n.getAttribute(name)); }

std::vector<xml::Node> elements(const xml::Node& parent) {
    std::vector<xml::Node> v;
    for (const xml::Node& c : parent.childNodes())
        if (c.nodeType() == xml::NodeType::Element) v.push_back(c);
    return v;
}

// The saved value of a text box: a number, kept in the fixed form ("22.5"),
// goes back as the number, which the box shows in the session's locale.
Variant savedValue(const FieldWrapper& w, const std::string& saved) {
    const Variant tipo = w.setting("TipoDato");
    const int32_t type = tipo.isEmpty() ? 0 : vb::CLng(tipo);
    if (type != 2 && type != 20) return Variant(saved);
    // Has to stay in scope through the return, so that "22.5" is tested and converted in the fixed
    // form and not in the session's locale.
    const vb::FixedForm fixed;
    return vb::IsNumeric(Variant(saved)) ? Variant(vb::CDbl(Variant(saved))) : Variant(saved);
}

// One pass over the saved field values.
void applyFields(const xml::Node& list, const WrapperSlots& wrappers, int pass) {
    for (const xml::Node& child : elements(list)) {
        FieldWrapper* w = findWrapper(wrappers, child.nodeName());
        if (!w) continue;
        // Tested again in the second pass, since after-change actions may have shown, enabled or
        // locked a field meanwhile.
        if (!w->control().visible() || !w->control().enabled() || bloccato(*w)) continue;
        // The entry's "Tipo" says how it is applied, whatever the wrapper it names.
        const std::string tipo = attr(child, "Tipo");
        const std::string saved = attr(child, "Valore");
        if (tipo == "clsEdit") {
            // The second pass rewrites just the values that no longer match, so unchanged fields
            // do not run their actions again. If A is saved as 10 and setting B resets A to 0,
            // pass 0 ends with A at 0; pass 1 compares "0" with "10", sets A again and skips B if
            // it still holds its saved value.
            if (pass == 1 && saved == vb::fixedTextOf(w->Valore())) continue;
            setAndAct(*w, ValueMember::Valore, savedValue(*w, saved), true);
        } else if (tipo == "clsCombo") {
            if (pass == 1 && saved == vb::fixedTextOf(w->Valore())) continue;
            setAndAct(*w, ValueMember::Valore, Variant(saved), false);
        } else if (tipo == "clsCheck") {
            if (pass == 1 && saved == std::to_string(w->Value())) continue;
            // A Null (no attribute) reads as the empty text, which clears the box.
            setAndAct(*w, ValueMember::Value, Variant(saved.empty() ? "0" : saved), false);
        }
    }
}

void applyDetailGrid(grids::clsGridDettWeb& grid, const std::string& source) {
    // Without saved rows the grid keeps its present ones instead of being cleared.
    if (source.empty()) return;
    auto loaded = ado::Recordset::create();
    loaded->openXml(source);
    if (loaded->RecordCount() == 0) return;
    Ref<ado::Recordset> clone = grid.dataSource ? grid.dataSource->Clone() : Ref<ado::Recordset>();
    if (clone) {
        while (clone->RecordCount() > 0) {
            // In ADO a deleted record stays the current one until the cursor moves, hence the
            // MoveNext after each deletion.
            clone->MoveFirst();
            clone->Delete();
            clone->MoveNext();
        }
        for (loaded->MoveFirst(); !loaded->Eof(); loaded->MoveNext()) {
            clone->AddNew();
            // Columns are matched by name: one the grid does not have is passed over, and one the
            // file lacks keeps what AddNew gave it.
            for (const auto& f : loaded->fieldInfos())
                if (clone->fieldIndex(f.name) >= 0)
                    clone->Fields(Variant(f.name)).setValue(loaded->Fields(Variant(f.name)).Value());
            clone->Update();
        }
    }
    grid.dataSource = nullptr;
    grid.dataSource = clone;
}

void applyControls(const xml::Node& list, forms::Form& form) {
    for (const xml::Node& child : elements(list)) {
        forms::Control* c = form.find(child.nodeName());
        if (!c) continue;
        const std::string tipo = attr(child, "Tipo");
        if (tipo == "usrGrigliaParametri") {
            auto& g = forms::kindOf<grids::usrGrigliaParametri>(*c);
            for (const xml::Node& p : elements(child)) g.ModificaValoreXArray(attr(p, "Formula"), attr(p, "Valore"));
        } else if (tipo == "usrGrigliaSelezioni") {
            auto& g = forms::kindOf<grids::usrGrigliaSelezioni>(*c);
            for (const xml::Node& r : elements(child)) {
                if (attr(r, "OPERANDI").empty()) continue;
                std::vector<std::string> texts;
                for (const char* a : grids::kAttributiSelezione) texts.push_back(attr(r, a));
                g.ModificaValoreXArray(Variant(SafeArray::ofStrings(texts)));
            }
        } else if (tipo == "ORVSelezione") {
            auto& l = forms::kindOf<grids::ORVSelezione>(*c);
            const std::vector<xml::Node> items = elements(child);
            // Three items give the bounds 0 to 2; the position also goes in as the fourth value of
            // each item.
            SafeArray all(0, static_cast<int32_t>(items.size()) - 1);
            int32_t pos = 0;
            for (const xml::Node& e : items) {
                all.at(pos) = Variant(SafeArray::of({Variant(attr(e, "Codice")), Variant(attr(e, "Descrizione")),
                                                     Variant(vb::CBool(Variant(attr(e, "Selezionato")))), Variant(pos)}));
                ++pos;
            }
            Variant coll(std::move(all));
            l.Inizializza(coll);
            l.MaxNumElementiSel = static_cast<int32_t>(l.elementi.size());
        } else if (tipo == "clsGridDettWeb") {
            applyDetailGrid(forms::kindOf<grids::clsGridDettWeb>(*c), attr(child, "DataSource"));
        }
    }
}

// The file's text when it may be read; an empty optional (and the refusal set) otherwise.
std::optional<std::string> readWhole(const std::filesystem::path& path, LoadOutcome& out) {
    std::error_code ec;
    // Nothing there is no refusal: problema stays 0 and the form shows no message.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    // The size is tested before reading, so an oversized file is not brought into memory; one of
    // exactly the limit still passes.
    if (size > background::kMaxSavedSettingsBytes) {
        out.problema = impostazioni::TroppoGrandi;
        out.dettaglio = path.string() + " (" + std::to_string(size) + " byte, al massimo " +
                        std::to_string(background::kMaxSavedSettingsBytes) + ")";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file gets through as empty text and is
    // left to the parser.
    if (!in) {
        out.problema = impostazioni::NonLeggibili;
        out.dettaglio = path.string();
        return std::nullopt;
    }
    return text.str();
}

}  // namespace

LoadOutcome Load_Xml_Default_Stampe_Elab(bool switchOn, const SavedSettingsEntry& entry, const WrapperSlots& wrappers,
                                         forms::Form& form) {
    LoadOutcome out;
    if (!switchOn) return out;
    background::SavedSettingsPlace where;
    try {
        where = place(entry);
    } catch (const ComError& e) {
        out.problema = impostazioni::NonLeggibili;
        out.dettaglio = e.description();
        return out;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(where.folder(), ec)) return out;
    const std::optional<std::string> text = readWhole(where.path(), out);
    if (!text) return out;
    auto doc = xml::DomDocument::create();
    if (!doc->loadXML(*text)) {
        out.problema = impostazioni::Danneggiate;
        out.dettaglio = where.path().string() + " (" + doc->parseError().reason + ")";
        return out;
    }
    const xml::Node root = doc->documentElement();
    const std::string owner = attr(root, "Utente");
    // Without a system information object the user is the empty text, so a file that names an
    // owner is refused.
    const std::string user = entry.infoSystem.isObject() && entry.infoSystem.asObject<IUnknown>()
                                 ? vb::textOf(getProperty(entry.infoSystem, "CodUtente"))
                                 : std::string();
    // A file without an owner is accepted for every user; the comparison is exact, so "ABC" and
    // "abc" differ.
    if (!owner.empty() && owner != user) {
        out.problema = impostazioni::AltroUtente;
        out.dettaglio = where.path().string() + " (utente " + owner + ")";
        return out;
    }
    // Both field passes run before the controls, so the actions they set off come before the saved
    // rows are put into the grids.
    if (xml::Node fields = doc->selectSingleNode("//CLASSI_VISUALI"))
        for (int pass = 0; pass < 2; ++pass) applyFields(fields, wrappers, pass);
    if (xml::Node controls = doc->selectSingleNode("//CONTROLLI")) applyControls(controls, form);
    out.applied = true;
    return out;
}

void EstendiArray(SafeArray& a) {
    if (!a.allocated()) {
        // Slot 0 stays empty when the caller writes to the top slot: one detail grid gives 0 to 1
        // with the grid at 1, two give 0 to 2 with the grids at 1 and 2.
        a = SafeArray(0, 1);
        return;
    }
    SafeArray grown(0, a.ubound() + 1);
    for (int32_t i = a.lbound(); i <= a.ubound(); ++i) grown.at(i) = a.at(i);
    a = std::move(grown);
}

void Save_Xml_Default_Stampe_Elab(bool switchOn, const SavedSettingsEntry& entry, const WrapperSlots& wrappers,
                                  forms::Form& form) {
    if (!switchOn) return;
    Variant parametri = Variant::nothing(), selezioni = Variant::nothing(), selezione = Variant::nothing();
    SafeArray dettagli;
    // For the first three classes the last control found wins, and Nothing is handed over when the
    // form has none; detail grids are collected together.
    for (const Ref<forms::Control>& c : form.controls()) {
        const std::string& cls = c->className();
        if (cls == "usrGrigliaParametri") parametri = Variant(c);
        else if (cls == "usrGrigliaSelezioni") selezioni = Variant(c);
        else if (cls == "ORVSelezione") selezione = Variant(c);
        else if (cls == "clsGridDettWeb") {
            EstendiArray(dettagli);
            dettagli.at(dettagli.ubound()) = Variant(c);
        }
    }
    SafeArray slots(0, static_cast<int32_t>(wrappers.size()) - 1);
    // An empty wrapper slot becomes Nothing rather than being left out, so that positions stay
    // those of the wrappers.
    for (size_t i = 0; i < wrappers.size(); ++i)
        slots.at(static_cast<int32_t>(i)) = wrappers[i] ? Variant(wrappers[i]) : Variant::nothing();
    Variant classi(std::move(slots)), griglie(std::move(dettagli)), info = entry.infoSystem;
    std::vector<Variant> args{Variant(entry.subVoce), Variant(std::to_string(entry.codQuery)), Variant(entry.nomeTestCase),
                              entry.elabSystem, Variant::byRef(classi), parametri, selezioni, selezione,
                              Variant::byRef(griglie), Variant::byRef(info)};
    Variant utilities = CreateObject("ORVUtilitaBKG.clsUtilitaBKG");
    call(utilities, "SalvaXmlDefaultStampeElab", args);
}

void Delete_Xml_Default_Stampe_Elab(const SavedSettingsEntry& entry) {
    try {
        // The switch is not asked here, so saved settings can be removed while saving is turned
        // off.
        const background::SavedSettingsPlace where = place(entry);
        std::error_code ec;
        // Where the reading reads, and the old place directly in the base folder.
        for (const std::filesystem::path& p : {where.path(), where.base / where.file}) {
            if (!std::filesystem::is_directory(p.parent_path(), ec) || !std::filesystem::is_regular_file(p, ec)) continue;
            // Windows does not remove a read-only file, so the write permission is added first; if
            // that fails, the removal is still tried.
            std::filesystem::permissions(p, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
            std::filesystem::remove(p, ec);
        }
    } catch (const ComError&) {  // a name that is no plain file name deletes nothing
    }
}

}  // namespace orv::printjob
