#include "suite/background/saved_settings_writer.h"

#include <fstream>
#include <system_error>

#include "platform/ado/recordset.h"
#include "platform/com/safe_array.h"
#include "platform/xml/dom_document.h"
#include "suite/interfaces/saved_settings_location.h"

namespace orv::background {
namespace {

constexpr const char* kWriterSource = "ORVUtilitaBKG.clsUtilitaBKG";
constexpr int32_t kFileAccess = 75;  // path/file access error

// The class name an object reports (its TypeName).
std::string classOf(const Variant& v) { return v.deref().typeName(); }

std::vector<Variant> items(const Variant& v) {
    if (!v.deref().isArray() || !v.deref().asArray().allocated()) return {};
    return v.deref().asArray().data();
}

void addWrappers(xml::DomDocument& doc, xml::Node parent, const Variant& wrappers) {
    xml::Node list = parent.appendChild(doc.createElement("CLASSI_VISUALI"));
    for (const Variant& w : items(wrappers)) {
        if (!w.holdsObject()) continue;
        const std::string tipo = classOf(w);
        std::string valore;
        // A number is kept in the fixed form ("22.5"), whatever the session's locale.
        if (tipo == "clsEdit" || tipo == "clsCombo")
            valore = vb::fixedTextOf(getProperty(w, "Valore"));
        else if (tipo == "clsCheck")
            valore = vb::textOf(getProperty(w, "Value"));
        else
            continue;
        xml::Node e = list.appendChild(doc.createElement(vb::textOf(getProperty(w, "Name"))));
        e.setAttribute("Tipo", tipo);
        e.setAttribute("Valore", valore);
    }
}

xml::Node controlElement(xml::DomDocument& doc, xml::Node parent, const Variant& control) {
    xml::Node e = parent.appendChild(doc.createElement(vb::textOf(getProperty(control, "Name"))));
    e.setAttribute("Tipo", classOf(control));
    return e;
}

void addControls(xml::DomDocument& doc, xml::Node parent, std::span<Variant> a) {
    xml::Node list = parent.appendChild(doc.createElement("CONTROLLI"));
    if (a[5].holdsObject()) {
        xml::Node g = controlElement(doc, list, a[5]);
        for (const Variant& row : items(getProperty(a[5], "Parametri"))) {
            xml::Node p = g.appendChild(doc.createElement("PARAMETRO"));
            p.setAttribute("Formula", vb::textOf(row.asArray().at(0)));
            p.setAttribute("Valore", vb::textOf(row.asArray().at(1)));
        }
    }
    if (a[6].holdsObject()) {
        xml::Node g = controlElement(doc, list, a[6]);
        static constexpr const char* kAttributi[] = {"OPERATORE_LOGICO",    "PARENTESI_APERTE", "CAMPO_DATABASE",
                                                     "OPERATORE_NEGAZIONE", "OPERATORE_CONFRONTO", "OPERANDI",
                                                     "PARENTESI_CHIUSE",    "OPERATORE_COMPOSTO"};
        for (const Variant& row : items(getProperty(a[6], "Righe"))) {
            xml::Node r = g.appendChild(doc.createElement("RIGA"));
            for (int32_t i = 0; i < 8; ++i) r.setAttribute(kAttributi[i], vb::textOf(row.asArray().at(i)));
        }
    }
    if (a[7].holdsObject()) {
        xml::Node g = controlElement(doc, list, a[7]);
        for (const Variant& el : items(getProperty(a[7], "Elementi"))) {
            const SafeArray& f = el.asArray();
            xml::Node e = g.appendChild(doc.createElement("ELEMENTO"));
            e.setAttribute("Codice", vb::textOf(f.at(0)));
            e.setAttribute("Descrizione", vb::textOf(f.at(1)));
            e.setAttribute("Selezionato", vb::CBool(f.at(2)) ? "True" : "False");
        }
    }
    for (const Variant& grid : items(a[8])) {
        if (!grid.holdsObject()) continue;  // slot 0 stays empty
        xml::Node g = controlElement(doc, list, grid);
        Variant rs = getProperty(grid, "ADODBDataSource");
        g.setAttribute("DataSource", rs.holdsObject() ? rs.asObject<ado::Recordset>()->saveXml() : std::string());
    }
}

}  // namespace

void writeSavedSettings(std::span<Variant> a) {
    const SavedSettingsPlace place =
        locateSavedSettings(a[3].deref(), a[9].deref(), vb::textOf(a[0]), vb::textOf(a[1]), vb::textOf(a[2]));
    auto doc = xml::DomDocument::create();
    xml::Node root = doc->appendChild(doc->createElement(kSavedSettingsRoot));
    root.setAttribute("Utente", a[9].holdsObject() ? vb::textOf(getProperty(a[9].deref(), "CodUtente")) : std::string());
    addWrappers(*doc, root, a[4]);
    addControls(*doc, root, a);

    std::error_code ec;
    std::filesystem::create_directories(place.folder(), ec);
    if (ec) throw ComError(kFileAccess, "impossibile creare la cartella " + place.folder().string() + ": " + ec.message(), kWriterSource);
    const std::filesystem::path target = place.path();
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc->xml();
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            throw ComError(kFileAccess, "impossibile scrivere " + temp.string(), kWriterSource);
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw ComError(kFileAccess, "impossibile sostituire " + target.string(), kWriterSource);
    }
}

}  // namespace orv::background
