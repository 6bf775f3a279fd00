/*
 * Keeps an ordered list of entries found by a linear search on the key, and saves or restores it
 * as XML. Adding, replacing and merging go through Aggiungi, which refuses an empty key and keeps
 * one entry per key; the XML load builds its list apart under the same two rules. Reads go through
 * find and treat an absent key as a normal case. valueText and valueOf are the two halves of the
 * XML value format and must change together. classInfo exposes the same methods to late-bound
 * callers and fills in omitted arguments.
 */
#include "suite/params/parameter_bag.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"

namespace orv {

// Gives null when no entry matches. The pointer leads into entries_, so it holds only until the
// next insertion, removal or load; callers here use it at once and do not keep it.
BagEntry* clsParametriManager::find(std::string_view chiave) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const BagEntry& e) { return sameName(e.chiave, chiave); });
    return it == entries_.end() ? nullptr : &*it;
}

// Adding a key that exists overwrites the whole entry in its old position, including the spelling
// of the key and the obbligatorio mark. Adding "Anno", "Ditta" and then "ANNO" leaves two entries,
// "ANNO" first and "Ditta" second.
void clsParametriManager::Aggiungi(const std::string& chiave, const Variant& valore, int32_t tipo,
                                   const std::string& descrizione, int32_t flag) {
    if (chiave.empty()) throw vbError(vberr::InvalidCall, "chiave del parametro vuota");
    // The arguments are copied before the old entry is touched, so they may refer to strings or
    // values inside the bag itself.
    BagEntry e{chiave, valore, tipo, descrizione, flag};
    if (BagEntry* old = find(chiave))
        *old = std::move(e);
    else
        entries_.push_back(std::move(e));
}

// Aggiungi builds its entry without the obbligatorio mark, so the mark has to be set afterwards.
// The second find cannot give null: Aggiungi has either stored the key or raised.
void clsParametriManager::AggiungiVoce(const std::string& chiave, int32_t tipo, bool obbligatorio,
                                       const std::string& descrizione, int32_t flag, const Variant& valore) {
    Aggiungi(chiave, valore, tipo, descrizione, flag);
    find(chiave)->obbligatorio = obbligatorio;
}

// Lists the marked keys in bag order whether or not they have a value; SenzaValore answers that
// second question.
std::vector<std::string> clsParametriManager::ElencoObbligatori() {
    std::vector<std::string> keys;
    for (const BagEntry& e : entries_)
        if (e.obbligatorio) keys.push_back(e.chiave);
    return keys;
}

// An absent key and an entry with no description both give an empty string.
std::string clsParametriManager::Descrizione(const std::string& chiave) {
    const BagEntry* e = find(chiave);
    return e ? e->descrizione : std::string();
}

// True for an absent key as well as for a stored Empty or Null. No other value is tested, so a
// stored 0 counts as a value.
bool clsParametriManager::SenzaValore(const std::string& chiave) {
    const BagEntry* e = find(chiave);
    return !e || e->valore.isEmpty() || e->valore.isNull();
}

// An absent key and a key stored with Empty look the same here; Esiste tells them apart.
Variant clsParametriManager::Valore(const std::string& chiave) {
    const BagEntry* e = find(chiave);
    return e ? e->valore : Variant();
}

// On an existing entry only the value changes: type, description, flags and the obbligatorio mark
// stay. An absent key is added with type 0 and no description, so an empty key raises through
// Aggiungi.
void clsParametriManager::ImpostaValore(const std::string& chiave, const Variant& valore) {
    if (BagEntry* e = find(chiave))
        e->valore = valore;
    else
        Aggiungi(chiave, valore, 0, {}, 0);
}

// Removing an absent key does nothing, and the remaining entries keep their order.
void clsParametriManager::Rimuovi(const std::string& chiave) {
    std::erase_if(entries_, [&](const BagEntry& e) { return sameName(e.chiave, chiave); });
}

// Merges the other bag into this one: a shared key is replaced in place, a new one goes to the
// end, and keys found only here stay. A=1, B=2 taking in B=3, C=4 gives A=1, B=3, C=4.
void clsParametriManager::AcquisisciParametri(IclsParametriManager& altro) {
    // The cast brings both pointers to the interface type, so that the same object is recognised
    // and left as it is.
    if (static_cast<IclsParametriManager*>(this) == &altro) return;
    for (const BagEntry& e : altro.Voci()) Aggiungi(e.chiave, e.valore, e.tipo, e.descrizione, e.flag);
}

namespace {

constexpr const char* kSource = "ORVObjectParam.clsParametriManager";

// to_chars ignores the locale and writes a double in the shortest form that reads back to the same
// value, which is what keeps Double and Date exact in the XML: 0.1 becomes "0.1".
template <class N>
std::string number(N n) {
    // 64 characters are ample for a 64-bit integer or the shortest form of a double, so the result
    // code is not tested.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// The whole text must be one number that fits N. "12" passes; "", " 12", "12a", and "40000" for a
// 16-bit Integer raise a type mismatch naming the key.
template <class N>
N parse(const std::string& text, const std::string& key) {
    N n{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw ComError(vberr::TypeMismatch, "ImpostaDaXml: valore \"" + text + "\" non valido per " + key, kSource);
    return n;
}

// A scalar value as text, exactly; nothing for a value the XML form cannot hold.
std::optional<std::string> valueText(const Variant& v) {
    // Empty and Null share the empty text and are told apart on loading only by the vt attribute.
    // A type without a case here, such as an object, gives nothing, and XmlParametri turns that
    // into an error.
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            return std::string();
        case VarType::Boolean:
            return std::string(v.asBool() ? "-1" : "0");
        case VarType::Integer:
            return number(v.asInteger());
        case VarType::Long:
            return number(v.asLong());
        case VarType::Double:
            return number(v.asDouble());
        // The scaled integer is written instead of the decimal amount, so no rounding can occur;
        // valueOf puts it back in the same field.
        case VarType::Currency:
            return number(v.asCurrency().scaled);
        case VarType::Date:
            return number(v.asDate().serial);
        case VarType::String:
            return v.asString();
        default:
            return std::nullopt;
    }
}

// Reverses valueText: a type added to one needs its case in the other. For Empty and Null the text
// is ignored.
Variant valueOf(int vt, const std::string& text, const std::string& key) {
    switch (static_cast<VarType>(vt)) {
        case VarType::Empty:
            return Variant();
        case VarType::Null:
            return Variant(Null{});
        case VarType::Boolean:
            // Any non-zero number reads as True, so both "-1", as written by valueText, and "1"
            // are accepted.
            return Variant(parse<int>(text, key) != 0);
        case VarType::Integer:
            return Variant(parse<int16_t>(text, key));
        case VarType::Long:
            return Variant(parse<int32_t>(text, key));
        case VarType::Double:
            return Variant(parse<double>(text, key));
        case VarType::Currency:
            return Variant(Currency{parse<int64_t>(text, key)});
        case VarType::Date:
            return Variant(Date{parse<double>(text, key)});
        case VarType::String:
            return Variant(text);
        default:
            throw ComError(vberr::TypeMismatch, "ImpostaDaXml: tipo di valore sconosciuto per " + key, kSource);
    }
}

}  // namespace

std::string clsParametriManager::XmlParametri() {
    auto doc = xml::DomDocument::create();
    xml::Node root = doc->appendChild(doc->createElement("Parametri"));
    root.setAttribute("xml:space", "preserve");  // values of blanks only stay as they are
    for (const BagEntry& e : entries_) {
        // A by-reference value is followed to its target, so the text and the vt number below
        // describe the same plain value.
        const Variant& v = e.valore.deref();
        auto text = valueText(v);
        if (!text)
            throw ComError(vberr::TypeMismatch, "XmlParametri: il valore di " + e.chiave + " non ha una forma XML", kSource);
        xml::Node n = root.appendChild(doc->createElement("Parametro"));
        n.setAttribute("Chiave", e.chiave);
        n.setAttribute("Tipo", number(e.tipo));
        n.setAttribute("Descrizione", e.descrizione);
        n.setAttribute("Flag", number(e.flag));
        n.setAttribute("vt", number(static_cast<int>(v.type())));
        n.setText(*text);
    }
    return root.xml();
}

// Replaces the whole content of the bag instead of merging into it.
void clsParametriManager::ImpostaDaXml(const std::string& xml) {
    auto doc = xml::DomDocument::create();
    if (!doc->loadXML(xml))
        throw ComError(doc->parseError().errorCode, "ImpostaDaXml: " + doc->parseError().reason, kSource);
    xml::Node root = doc->documentElement();
    if (!root || root.nodeName() != "Parametri")
        throw ComError(vberr::InvalidCall, "ImpostaDaXml: l'elemento radice deve essere <Parametri>", kSource);
    // Entries gather here and reach entries_ only after the last element has been read, so an
    // error raised halfway leaves the old content in place.
    clsParametriManager::Entries loaded;
    for (const xml::Node& n : root.childNodes()) {
        // White space, comments and other elements between the entries are skipped.
        if (n.nodeType() != xml::NodeType::Element || n.nodeName() != "Parametro") continue;
        auto attr = [&](const char* name) {
            // An absent attribute reads as an empty string. That is valid for Descrizione, but
            // parse refuses it for vt, Tipo and Flag, so those three are required.
            Variant a = n.getAttribute(name);
            return a.isNull() ? std::string() : a.asString();
        };
        std::string key = attr("Chiave");
        if (key.empty()) throw ComError(vberr::InvalidCall, "ImpostaDaXml: un <Parametro> senza Chiave", kSource);
        // With vt 3 (Long) and the text "2024" the entry holds the Long 2024; with vt 8 (String)
        // it holds the string "2024".
        BagEntry e{key, valueOf(parse<int>(attr("vt"), key), n.text(), key), parse<int32_t>(attr("Tipo"), key),
                   attr("Descrizione"), parse<int32_t>(attr("Flag"), key)};
        // When a key occurs twice the later element wins but takes the place of the earlier one,
        // as in Aggiungi.
        auto same =
            std::find_if(loaded.begin(), loaded.end(), [&](const BagEntry& o) { return sameName(o.chiave, key); });
        if (same != loaded.end())
            *same = std::move(e);
        else
            loaded.push_back(std::move(e));
    }
    entries_ = std::move(loaded);
}

const ClassInfo& clsParametriManager::classInfo() {
    using T = clsParametriManager;
    auto key = [](CallArgs& a) { return vb::CStr(a[0]); };
    static const ClassInfo info =
        Members<T>("clsParametriManager", "ORVObjectParam.clsParametriManager",
                   guid("{5A1E5BB6-0206-4C37-B36E-CA17EA6C16D0}"), IclsParametriManager::iid)
            .method("Aggiungi",
                    {param("a_strChiave", VarType::String), optParam("a_vntValore"),
                     optParam("a_intTipo", VarType::Long, Variant(int32_t{0})),
                     optParam("a_strDescrizione", VarType::String, Variant("")),
                     optParam("a_lngFlag", VarType::Long, Variant(int32_t{0}))},
                    VarType::Empty,
                    [key](T& o, CallArgs& a) {
                        // An omitted value is stored as a plain Empty, so the marker of a missing
                        // argument does not enter the bag.
                        Variant v = a.given(1) ? a[1] : Variant();
                        o.Aggiungi(key(a), v, a[2].asLong(), a[3].asString(), a[4].asLong());
                        return Variant();
                    })
            .method("Esiste", {param("a_strChiave", VarType::String)}, VarType::Boolean,
                    [key](T& o, CallArgs& a) { return Variant(o.Esiste(key(a))); })
            .method("SenzaValore", {param("a_strChiave", VarType::String)}, VarType::Boolean,
                    [key](T& o, CallArgs& a) { return Variant(o.SenzaValore(key(a))); })
            .method("Valore", {param("a_strChiave", VarType::String)}, VarType::Variant,
                    [key](T& o, CallArgs& a) { return o.Valore(key(a)); })
            .method("ImpostaValore", {param("a_strChiave", VarType::String), param("a_vntValore")}, VarType::Empty,
                    [key](T& o, CallArgs& a) {
                        o.ImpostaValore(key(a), a[1]);
                        return Variant();
                    })
            .method("Rimuovi", {param("a_strChiave", VarType::String)}, VarType::Empty,
                    [key](T& o, CallArgs& a) {
                        o.Rimuovi(key(a));
                        return Variant();
                    })
            .method("AcquisisciParametri", {param("a_objParametri", VarType::Object)}, VarType::Empty,
                    [](T& o, CallArgs& a) {
                        auto other = a[0].asObject<IclsParametriManager>();
                        // Checked before the call because AcquisisciParametri takes a reference
                        // and cannot receive Nothing.
                        if (!other) throw vbError(vberr::ObjectVariableNotSet);
                        o.AcquisisciParametri(*other);
                        return Variant();
                    })
            .get("XmlParametri", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.XmlParametri()); })
            .method("ImpostaDaXml", {param("a_strXml", VarType::String)}, VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.ImpostaDaXml(a[0].asString());
                        return Variant();
                    })
            .get("Conta", {}, VarType::Long, [](T& o, CallArgs&) { return Variant(o.Conta()); })
            .method("AggiungiVoce",
                    {param("a_strChiave", VarType::String), param("a_intTipo", VarType::Long),
                     param("a_blnObbligatorio", VarType::Boolean), param("a_strDescrizione", VarType::String),
                     param("a_lngFlag", VarType::Long), optParam("a_vntValore")},
                    VarType::Empty,
                    [key](T& o, CallArgs& a) {
                        o.AggiungiVoce(key(a), a[1].asLong(), a[2].asBool(), a[3].asString(), a[4].asLong(),
                                       a.given(5) ? a[5] : Variant());
                        return Variant();
                    })
            .get("ElencoObbligatori", {}, VarType::Variant,
                 [](T& o, CallArgs&) { return Variant(SafeArray::ofStrings(o.ElencoObbligatori())); })
            .method("Descrizione", {param("a_strChiave", VarType::String)}, VarType::String,
                    [key](T& o, CallArgs& a) { return Variant(o.Descrizione(key(a))); })
            .build();
    return info;
}

}  // namespace orv
