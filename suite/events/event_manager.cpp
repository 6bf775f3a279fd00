/*
 * Selects the defined events that apply to a class or a processing step, and writes raised events
 * to a log table. Both list methods go through listOf with a different filter, and both raise
 * methods go through record with different context columns. A caller normally asks for a list,
 * lets events be added or completed, and passes it back to be recorded. RiferimentoRecord builds
 * the text that identifies a record, which can be given to SollevaEventi as its reference. The
 * manager has no state of its own: database access uses the transaction argument.
 */
#include "suite/events/event_manager.h"

#include <functional>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/names.h"
#include "platform/com/vb.h"
#include "suite/db/read_cache.h"
#include "suite/db/service_transaction.h"
#include "suite/schema/catalogue.h"
#include "suite/utilities/error_list.h"

namespace orv::events {
namespace {

// One row as the filters see it. An event is tied to a class through classe or to a processing
// step through subvoce; an empty text there means no tie.
struct Definition {
    std::string codice, nome, classe, subvoce;
    int32_t stati = 0;
};

// A Null column reads as an empty text, which the filters treat as not set.
std::string textOf(const Ref<ado::Recordset>& rs, const char* column) {
    Variant v = rs->Fields(Variant(column)).Value();
    return v.isNull() ? std::string() : vb::CStr(v);
}

// The defined events that `wanted` accepts, in code order, as a new list.
Ref<IclsListaEventi> listOf(Variant& transazione, const std::function<bool(const Definition&)>& wanted) {
    auto lista = make<clsListaEventi>();
    auto database = make<db::clsDB>();
    // Declared before the connection scope so that it is destroyed after it; the scope may be
    // working on what serviceTransaction put there.
    Variant own;
    ConnectionScope cn(*database, db::serviceTransaction(transazione, own));
    auto rs = cn.db().ApriRecordsetLettura(cn.transazione(), std::string(db::kEventsRead), Variant::missing());
    for (; !rs->Eof(); rs->MoveNext()) {
        // A Null num_stati becomes 0, a mask with no bits, so ListaEventi never selects that
        // event.
        Variant stati = rs->Fields(Variant("num_stati")).Value();
        Definition d{textOf(rs, "cod_evento"), textOf(rs, "des_evento"), textOf(rs, "cod_classe"),
                     textOf(rs, "cod_subvoce"), stati.isNull() ? 0 : vb::CLng(stati)};
        // Just code and name are copied; EntitaInfo starts empty, for whoever completes the event
        // before it is raised.
        if (wanted(d)) lista->Aggiungi(d.codice, d.nome, {});
    }
    return lista;
}

std::string currentUser(const Variant& infoSystem) {
    if (infoSystem.holdsObject()) return vb::CStr(getProperty(infoSystem, "CodUtente"));
    return {};
}

// The events of a list argument; none for Nothing, Empty or an omitted one.
std::vector<Ref<IclsEvento>> eventsOf(const Variant& lista) {
    // Anything that is not an object counts as an empty list, so record can take optional
    // arguments without testing them first.
    if (!lista.holdsObject()) return {};
    return lista.asObject<IclsListaEventi>()->Eventi();
}

// One row of SY_EVENTI_SOLLEVATI per event of the lists. A failed write
// goes to the caller's error list, or raises when the caller passed none.
void record(Variant& transazione, const Variant& infoSystem, std::initializer_list<const Variant*> liste,
            const std::string& classe, const std::string& subvoce, const std::string& riferimento, Variant& errori) {
    // The try encloses both loops, so the first failure ends the recording and later events are
    // not written. Rows already inserted are not undone here; that is left to the transaction.
    // Exceptions other than ComError pass through even when an error list was given.
    try {
        auto database = make<db::clsDB>();
        Variant own;
        ConnectionScope cn(*database, db::serviceTransaction(transazione, own));
        // Read once before the loops, so the rows of one call share the same time and can be
        // recognised as raised together.
        Date now = vb::Now();
        std::string utente = currentUser(infoSystem);
        for (const Variant* lista : liste)
            for (const Ref<IclsEvento>& e : eventsOf(*lista)) {
                // Bounds are inclusive: 0 to 7 makes eight values. Their order must match the
                // column list and the eight placeholders of the INSERT below.
                SafeArray values(0, 7);
                const Variant row[] = {Variant(now),         Variant(utente),         Variant(e->Codice()),
                                       Variant(e->Nome()),   Variant(classe),         Variant(subvoce),
                                       Variant(riferimento), Variant(e->EntitaInfo())};
                for (int32_t i = 0; i < 8; ++i) values.at(i) = row[i];
                cn.db().EseguiSQL(cn.transazione(),
                                  "INSERT INTO SY_EVENTI_SOLLEVATI (dat_evento, cod_utente, cod_evento, des_evento, "
                                  "cod_classe, cod_subvoce, des_riferimento, des_entita_info) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                  Variant(std::move(values)));
            }
    } catch (const ComError& e) {
        // The rethrow keeps the original number, source and description for a caller that gave no
        // list.
        if (errori.isMissing()) throw;
        // With a list, the call returns normally after a failure, so the caller has to look at
        // errori to notice it. An error without a source is attributed to the manager.
        utilities::appendEntry(errori, {Variant(e.number()), Variant(e.description()),
                                        Variant(e.source().empty() ? std::string(kManagerProgId) : e.source()),
                                        Variant(""), Variant(true), Variant(int32_t{0})});
    }
}

}  // namespace

Ref<IclsListaEventi> clsManager::ListaEventi(Variant& transazione, Variant&, const Variant&, const std::string& progId,
                                             bool, int32_t stato) {
    // stato is tested as a bit mask: an event with num_stati 5 is listed for 4 or 1 but not for 2.
    // An event without a class is left out even if progId is empty. The recordset and the save
    // flag play no part.
    return listOf(transazione, [&](const Definition& d) {
        return !d.classe.empty() && sameName(d.classe, progId) && (d.stati & stato) != 0;
    });
}

std::string clsManager::RiferimentoRecord(Variant&, Variant&, const Variant& recordset, const std::string&) {
    if (!recordset.holdsObject()) return {};
    auto rs = recordset.asObject<ado::Recordset>();
    // Without a current row there are no key values to read, so the reference is empty.
    if (rs->Bof() || rs->Eof()) return {};
    // The table named by the recordset comes first; failing that, the first field that knows its
    // base table decides, which in a join depends on the column order.
    std::string tabella = vb::CStr(rs->Properties("Unique Table"));
    if (tabella.empty())
        for (const ado::FieldInfo& f : rs->fieldInfos())
            if (!f.baseTable.empty()) {
                tabella = f.baseTable;
                break;
            }
    // A table known to the catalogue is identified by its keys. For a view or an unknown table the
    // first field of the recordset stands in.
    const schema::Table* t = tabella.empty() ? nullptr : schema::findTable(tabella);
    std::vector<std::string> colonne;
    if (t && !t->view)
        colonne = t->keys;
    else if (!rs->fieldInfos().empty())
        colonne.push_back(rs->fieldInfos().front().name);
    // The result is the table followed by |column=value for the columns found: a table T with keys
    // a and b might give \"T|a=1|b=2\".
    std::string out = t ? t->name : tabella;
    const bool deleted = (rs->Status() & ado::adRecDeleted) != 0;  // a deleted row keeps its values as read
    for (const std::string& c : colonne) {
        // A key column that the recordset did not select is skipped, so the reference may hold
        // part of the key.
        if (rs->fieldIndex(c) < 0) continue;
        ado::Field f = rs->Fields(Variant(c));
        out += "|" + c + "=" + vb::CStr(deleted ? f.OriginalValue() : f.Value());
    }
    return out;
}

void clsManager::SollevaEventi(Variant& transazione, Variant& infoSystem, const std::string& riferimento,
                               const std::string& progId, const Variant&, const Variant&, const Variant& lista,
                               const Variant& listaPlugIn, Variant& errori, Variant&) {
    // The event's own list is written before the plug-in list. progId fills cod_classe, and
    // cod_subvoce stays empty.
    record(transazione, infoSystem, {&lista, &listaPlugIn}, progId, {}, riferimento, errori);
}

Ref<IclsListaEventi> clsManager::ListaEventiElaborazione(Variant& transazione, Variant&, const std::string& subvoce,
                                                         const std::string& evento) {
    // evento is compared with the event's name, not its code, and num_stati is not consulted.
    return listOf(transazione, [&](const Definition& d) {
        return !d.subvoce.empty() && sameName(d.subvoce, subvoce) && sameName(d.nome, evento);
    });
}

void clsManager::SollevaEventiElaborazione(Variant& transazione, Variant& infoSystem, const std::string& subvoce,
                                           const Variant&, const Variant&, const Variant& lista, Variant& errori,
                                           Variant&) {
    // The processing step serves as both cod_subvoce and the reference, since there is no record
    // to point to; cod_classe stays empty.
    record(transazione, infoSystem, {&lista}, {}, subvoce, subvoce, errori);
}

const ClassInfo& clsManager::classInfo() {
    using T = clsManager;
    // Handlers pass arguments by position, so the order of a parameter list here must match the
    // indexes used in its handler. The two raise methods have no result and return an empty
    // Variant.
    static const ClassInfo info =
        Members<T>("clsManager", kManagerProgId, guid("{8E5C0A37-D1F4-4B29-9A6E-F27B43D1C580}"), IclsManager::iid)
            .method("ListaEventi",
                    {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_objRecordset"),
                     param("a_strProgID", VarType::String), param("a_blnSalva", VarType::Boolean),
                     param("a_lngStato", VarType::Long)},
                    VarType::Object,
                    [](T& o, CallArgs& a) {
                        return Variant(o.ListaEventi(a[0], a[1], a[2], a[3].asString(), a[4].asBool(), a[5].asLong()));
                    })
            .method("RiferimentoRecord",
                    {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_objRecordset"),
                     param("a_strProgID", VarType::String)},
                    VarType::String,
                    [](T& o, CallArgs& a) { return Variant(o.RiferimentoRecord(a[0], a[1], a[2], a[3].asString())); })
            .method(
                "SollevaEventi",
                {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"),
                 param("a_strRiferimento", VarType::String), param("a_strProgID", VarType::String),
                 optByRefParam("a_vntArrayRecordset"), optByRefParam("a_vntTabelle"), optByRefParam("a_objListaEventi"),
                 optByRefParam("a_objListaEventiPlugIn"), optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning")},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    o.SollevaEventi(a[0], a[1], a[2].asString(), a[3].asString(), a[4], a[5], a[6], a[7], a[8], a[9]);
                    return Variant();
                })
            .method("ListaEventiElaborazione",
                    {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"),
                     param("a_strCodSubvoce", VarType::String), param("a_strEvento", VarType::String)},
                    VarType::Object,
                    [](T& o, CallArgs& a) {
                        return Variant(o.ListaEventiElaborazione(a[0], a[1], a[2].asString(), a[3].asString()));
                    })
            .method("SollevaEventiElaborazione",
                    {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"),
                     param("a_strCodSubvoce", VarType::String), optByRefParam("a_objControlli"),
                     optByRefParam("a_colParametri"), optByRefParam("a_objListaEventi"), optByRefParam("a_vntErrori"),
                     optByRefParam("a_vntWarning")},
                    VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.SollevaEventiElaborazione(a[0], a[1], a[2].asString(), a[3], a[4], a[5], a[6], a[7]);
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace orv::events
