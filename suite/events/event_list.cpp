/*
 * Implements an in-memory list of events and the dispatch tables through which scripts and other
 * components reach the list and its events. Aggiungi creates an event, stores it and returns it,
 * and Item hands it out again by position. The handlers unpack the arguments by index and call the
 * same C++ methods that native callers use.
 */
#include "suite/events/event_list.h"

namespace orv::events {

Ref<IclsEvento> clsListaEventi::Item(int32_t indice) {
    // Valid positions run from 1 to Conta, so an empty list refuses every index. The test must
    // precede the cast, which would turn 0 into a huge offset.
    if (indice < 1 || indice > Conta()) throw vbError(vberr::SubscriptOutOfRange, {}, kListProgId);
    return eventi_[static_cast<size_t>(indice - 1)];
}

Ref<IclsEvento> clsListaEventi::Aggiungi(const std::string& codice, const std::string& nome,
                                         const std::string& entitaInfo) {
    // The code is the one required text; name and EntitaInfo may be empty. The test comes before
    // anything is added, so a refused call leaves the list as it was.
    if (codice.empty()) throw vbError(vberr::InvalidCall, "an event needs its code", kListProgId);
    Ref<IclsEvento> e = make<clsEvento>(codice, nome, entitaInfo);
    eventi_.push_back(e);
    return e;
}

const ClassInfo& clsEvento::classInfo() {
    using T = clsEvento;
    static const ClassInfo info =
        Members<T>("clsEvento", "", guid("{4A9D6E21-C7B3-4E58-B1F0-3D82A5C7E964}"), IclsEvento::iid)
            .get("Codice", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.Codice()); })
            .get("Nome", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.Nome()); })
            .get("EntitaInfo", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.EntitaInfo()); })
            .let("EntitaInfo", {param("a_strEntitaInfo", VarType::String)},
                 [](T& o, CallArgs& a) {
                     o.EntitaInfo(a[0].asString());
                     return Variant();
                 })
            .build();
    return info;
}

const ClassInfo& clsListaEventi::classInfo() {
    using T = clsListaEventi;
    // Item carries kDispIdValue, which makes it the default member. The texts omitted from
    // Aggiungi default to empty strings, so its handler can read all three arguments.
    static const ClassInfo info =
        Members<T>("clsListaEventi", kListProgId, guid("{B02F7C48-1E6A-4D93-85B7-C4E9A1D30F5B}"), IclsListaEventi::iid)
            .get(
                "Item", {param("a_lngIndice", VarType::Long)}, VarType::Object,
                [](T& o, CallArgs& a) { return Variant(o.Item(a[0].asLong())); }, kDispIdValue)
            .get("Conta", {}, VarType::Long, [](T& o, CallArgs&) { return Variant(o.Conta()); })
            .method("Aggiungi",
                    {param("a_strCodice", VarType::String), optParam("a_strNome", VarType::String, Variant("")),
                     optParam("a_strEntitaInfo", VarType::String, Variant(""))},
                    VarType::Object,
                    [](T& o, CallArgs& a) {
                        return Variant(o.Aggiungi(a[0].asString(), a[1].asString(), a[2].asString()));
                    })
            .build();
    return info;
}

}  // namespace orv::events
