/*
 * Keeps who is working, and in what kind of session, as eight properties in one State value. A new
 * object fills it from environment variables; ImpostaDaXml overwrites it from an InfoSystem
 * element, and XmlInfoSystem writes the same form back. Two tables of names and accessors drive
 * the loading, the saving and the late-bound members, so a property added to a table appears in
 * all three. The three public fields offered beside them lie outside State, and so outside the XML
 * form and its rollback.
 */
#include "suite/system/info_system.h"

#include <cstdlib>

#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"

namespace orv {
namespace {

// A variable that is set but empty counts as unset: with ORV_UTENTE="" the user comes from USER.
// The result is an empty string when neither variable has text.
std::string env(const char* name, const char* fallback = nullptr) {
    if (const char* v = std::getenv(name); v && *v) return v;
    if (fallback)
        if (const char* v = std::getenv(fallback); v && *v) return v;
    return {};
}

// The text properties: one row each, read and written by the same code.
struct SystemText {
    const char* name;
    std::string (IclsInfoSystem::*get)();
    void (IclsInfoSystem::*let)(const std::string&);
};
// Each row's names are also the XML attribute names, so renaming one changes both the late-bound
// member and the stored form.
const SystemText kTextProperties[] = {
    {"CodUtente", &IclsInfoSystem::CodUtente, &IclsInfoSystem::CodUtente},
    {"TipoUtente", &IclsInfoSystem::TipoUtente, &IclsInfoSystem::TipoUtente},
    {"CodAzienda", &IclsInfoSystem::CodAzienda, &IclsInfoSystem::CodAzienda},
    {"CodPuntoVendita", &IclsInfoSystem::CodPuntoVendita, &IclsInfoSystem::CodPuntoVendita},
    {"ModuliAttivi", &IclsInfoSystem::ModuliAttivi, &IclsInfoSystem::ModuliAttivi},
    {"ParametroSessione", &IclsInfoSystem::ParametroSessione, &IclsInfoSystem::ParametroSessione},
};

// The whole-number properties, with the environment variable a new object starts from.
struct NumberProperty {
    const char* name;
    const char* variable;
    int16_t (IclsInfoSystem::*get)();
    void (IclsInfoSystem::*let)(int16_t);
};
const NumberProperty kNumberProperties[] = {
    {"ModalitaOperativa", "ORV_MODALITA_OPERATIVA", &IclsInfoSystem::ModalitaOperativa, &IclsInfoSystem::ModalitaOperativa},
    {"TipoSessione", "ORV_TIPO_SESSIONE", &IclsInfoSystem::TipoSessione, &IclsInfoSystem::TipoSessione},
};

// A whole number of a setting; 13 naming the setting otherwise.
int16_t wholeNumber(const Variant& v, const std::string& what) {
    // Whatever number the conversion's own ComError carries, it leaves here as TypeMismatch with
    // the setting and the rejected text in the message.
    try {
        return vb::CInt(v);
    } catch (const ComError&) {
        throw ComError(vberr::TypeMismatch, what + " non e' un numero intero: " + vb::CStr(v), "ORVSystem.clsInfoSystem");
    }
}

}  // namespace

clsInfoSystem::clsInfoSystem() {
    s_.utente = env("ORV_UTENTE", "USER");
    s_.azienda = env("ORV_AZIENDA");
    s_.puntoVendita = env("ORV_PUNTO_VENDITA");
    s_.moduli = env("ORV_MODULI_ATTIVI");
    s_.parametroSessione = env("ORV_PARAMETRO_SESSIONE");
    // An unset variable leaves the 0 that State starts with. Text that is not a whole number
    // throws out of the constructor, so no object is created. Calling the virtual setters here is
    // sound because the class is final and s_ is already constructed.
    for (const NumberProperty& p : kNumberProperties)
        if (std::string m = env(p.variable); !m.empty())
            (static_cast<IclsInfoSystem&>(*this).*p.let)(wholeNumber(Variant(m), p.variable));
}

// Compares whole codes, not substrings, after trimming both sides. With "A| B" the first pass
// takes "A" (0 to 1), the second takes " B" (2 to 4) and trims it to "B". A blank name is refused
// first, since it would otherwise match an empty entry, as in "A||B".
bool clsInfoSystem::ModuloAttivo(const std::string& modulo) {
    std::string m = vb::Trim(modulo);
    if (m.empty()) return false;
    size_t start = 0;
    // The bound includes size() so that the loop also ends correctly after a last "|"; substr
    // accepts that position and gives an empty code. After the last code, end + 1 is size() + 1,
    // which stops the loop.
    while (start <= s_.moduli.size()) {
        size_t end = s_.moduli.find('|', start);
        if (end == std::string::npos) end = s_.moduli.size();
        if (sameName(vb::Trim(s_.moduli.substr(start, end - start)), m)) return true;
        start = end + 1;
    }
    return false;
}

namespace {
constexpr const char* kRoot = "InfoSystem";
constexpr const char* kSource = "ORVSystem.clsInfoSystem";
}  // namespace

void clsInfoSystem::ImpostaDaXml(const std::string& xml) {
    auto doc = xml::DomDocument::create();
    // A text that does not parse is reported with the parser's own code and reason, before
    // anything in s_ is touched.
    if (!doc->loadXML(xml))
        throw ComError(doc->parseError().errorCode, "ImpostaDaXml: " + doc->parseError().reason, kSource);
    xml::Node root = doc->documentElement();
    if (!root || root.nodeName() != kRoot)
        throw ComError(vberr::InvalidCall, std::string("ImpostaDaXml: l'elemento radice deve essere <") + kRoot + ">",
                       kSource);
    // Filled on a copy first, so that a bad attribute leaves this object as it
    // was.
    const State before = s_;
    try {
        // A missing attribute reads as Null and leaves its property alone, whereas one that is
        // present but empty sets the text to empty.
        for (const SystemText& p : kTextProperties)
            if (Variant v = root.getAttribute(p.name); !v.isNull())
                (static_cast<IclsInfoSystem&>(*this).*p.let)(v.asString());
        for (const NumberProperty& p : kNumberProperties)
            if (Variant v = root.getAttribute(p.name); !v.isNull())
                (static_cast<IclsInfoSystem&>(*this).*p.let)(wholeNumber(v, std::string("ImpostaDaXml: ") + p.name));
    } catch (...) {
        // The setters have been writing straight into s_, so the snapshot is put back whole before
        // the error goes on. If, say, TipoSessione is bad, the texts and ModalitaOperativa already
        // taken are undone too.
        s_ = before;
        throw;
    }
}

// Writes every table property, empty texts and zeros included, so loading the result into another
// object replaces all eight of its values.
std::string clsInfoSystem::XmlInfoSystem() {
    auto doc = xml::DomDocument::create();
    xml::Node root = doc->appendChild(doc->createElement(kRoot));
    for (const SystemText& p : kTextProperties)
        root.setAttribute(p.name, (static_cast<IclsInfoSystem&>(*this).*p.get)());
    for (const NumberProperty& p : kNumberProperties)
        root.setAttribute(p.name, std::to_string((static_cast<IclsInfoSystem&>(*this).*p.get)()));
    return root.xml();
}

const ClassInfo& clsInfoSystem::classInfo() {
    using T = clsInfoSystem;
    // Built on the first call and shared by all objects; the initialisation of a local static runs
    // once even with several threads.
    static const ClassInfo info = [] {
        Members<T> m("clsInfoSystem", "ORVSystem.clsInfoSystem", guid("{44E0D23F-E7D5-4339-AF41-55A34573DC02}"),
                     IclsInfoSystem::iid);
        for (const SystemText& p : kTextProperties) {
            m.get(p.name, {}, VarType::String,
                  [get = p.get](T& o, CallArgs&) { return Variant((static_cast<IclsInfoSystem&>(o).*get)()); });
            m.let(p.name, {param("v", VarType::String)}, [let = p.let](T& o, CallArgs& a) {
                (static_cast<IclsInfoSystem&>(o).*let)(a[0].asString());
                return Variant();
            });
        }
        for (const NumberProperty& p : kNumberProperties) {
            m.get(p.name, {}, VarType::Integer,
                  [get = p.get](T& o, CallArgs&) { return Variant((static_cast<IclsInfoSystem&>(o).*get)()); });
            m.let(p.name, {param("v", VarType::Integer)}, [let = p.let](T& o, CallArgs& a) {
                (static_cast<IclsInfoSystem&>(o).*let)(a[0].asInteger());
                return Variant();
            });
        }
        // The three fields from here on are plain public members without accessors to point at, so
        // they have their own lambdas instead of table rows.
        m.get("VBAAbilitato", {}, VarType::Boolean, [](T& o, CallArgs&) { return Variant(o.VBAAbilitato); });
        m.let("VBAAbilitato", {param("v", VarType::Boolean)}, [](T& o, CallArgs& a) {
            o.VBAAbilitato = a[0].asBool();
            return Variant();
        });
        m.get("TestoInvio", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.TestoInvio); });
        m.let("TestoInvio", {param("v", VarType::String)}, [](T& o, CallArgs& a) {
            o.TestoInvio = a[0].asString();
            return Variant();
        });
        m.get("WrapperEnvironment", {}, VarType::Boolean, [](T& o, CallArgs&) { return Variant(o.WrapperEnvironment); });
        m.let("WrapperEnvironment", {param("v", VarType::Boolean)}, [](T& o, CallArgs& a) {
            o.WrapperEnvironment = a[0].asBool();
            return Variant();
        });
        m.method("ModuloAttivo", {param("a_strModulo", VarType::String)}, VarType::Boolean,
                 [](T& o, CallArgs& a) { return Variant(o.ModuloAttivo(a[0].asString())); });
        // The XML form as text, or a DOM document holding it.
        m.method("ImpostaDaXml", {param("a_xmlInfoSystem")}, VarType::Empty, [](T& o, CallArgs& a) {
            // A document object is turned back into text first, so both kinds of argument pass
            // through the same parsing and root check.
            o.ImpostaDaXml(a[0].isObject() ? xml::DomDocument::fromObject(a[0])->xml() : vb::CStr(a[0]));
            return Variant();
        });
        m.get("XmlInfoSystem", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.XmlInfoSystem()); });
        return m.build();
    }();
    return info;
}

}  // namespace orv
