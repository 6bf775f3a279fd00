/*
 * Works out what a user may do by reading the granted rights from the database and deriving the
 * permissions from them. AbilitazioniUtente settles the user code, runs the query under the
 * caller's transaction or one obtained for the call, merges the rows into a new rights object and
 * then sets the derived permissions. AbilitazioniFunzioni takes several function codes in one
 * string and leaves the merging to unisciAbilitazioni, to which it passes this service and an
 * empty rights object.
 */
#include "suite/rights/user_profiles.h"

#include "platform/com/vb.h"
#include "suite/db/service_transaction.h"
#include "suite/interfaces/rights_union.h"
#include "suite/rights/rights_object.h"
#include "suite/system/info_system.h"

namespace orv::rights {
namespace {

// The stored rights and the columns that hold them.
struct StoredRight {
    Abilitazione flag;
    const char* column;
};
// The read loop fetches these columns by name, so each one must also stand in the SELECT list of
// AbilitazioniUtente.
constexpr StoredRight kColumns[] = {
    {Abilitazione::Lettura, "flg_lettura"},
    {Abilitazione::Modifica, "flg_modifica"},
    {Abilitazione::Inserimento, "flg_inserimento"},
    {Abilitazione::Cancellazione, "flg_cancellazione"},
};

// An object given by the caller decides the user; without one, a new clsInfoSystem is asked. The
// property is read by name, so the object need not be a clsInfoSystem.
std::string currentUser(const Variant& infoSystem) {
    if (infoSystem.holdsObject()) return vb::CStr(getProperty(infoSystem, "CodUtente"));
    return make<clsInfoSystem>()->CodUtente();
}

}  // namespace

Ref<IclsAbilitazioniProfiliUtenti> clsProfiliUtenti::AbilitazioniUtente(Variant& transazione, Variant& infoSystem,
                                                                        const std::string& funzione) {
    std::string sql =
        "SELECT flg_lettura, flg_modifica, flg_inserimento, flg_cancellazione FROM SY_ABILITAZIONI "
        "WHERE cod_utente = ?";
    // The second argument is the upper bound, not the size: 0 makes room for one value, 1 for two.
    // The values must match the "?" marks in number and order, the user first and then the
    // function.
    SafeArray values(0, funzione.empty() ? 0 : 1);
    values.at(0) = Variant(currentUser(infoSystem));
    if (!funzione.empty()) {
        sql += " AND cod_funzione = ?";
        values.at(1) = Variant(funzione);
    }

    // Starts with no right, so a user without matching rows gets an object with every flag false.
    auto diritti = make<clsAbilitazioniProfiliUtenti>();
    {
        auto database = make<db::clsDB>();
        // Declared before the connection scope, and so destroyed after it.
        Variant own;
        ConnectionScope cn(*database, db::serviceTransaction(transazione, own));
        auto rs = cn.db().ApriRecordsetLettura(cn.transazione(), sql, Variant(std::move(values)));
        for (; !rs->Eof(); rs->MoveNext())  // without a code: the union of the user's rows
            for (const StoredRight& r : kColumns) {
                Variant v = rs->Fields(Variant(r.column)).Value();
                // Flags are only raised, never lowered: a row granting read and another granting
                // modify give both, in whatever order they come. Null counts as not granted.
                if (!v.isNull() && vb::CStr(v) == "1") diritti->Flag(r.flag, true);
            }
    }
    // Must follow the loop, since the permissions are computed from the finished rights. With
    // Inserimento alone, save and new are allowed, while delete, processing and printing are not.
    diritti->Flag(Abilitazione::SalvataggioConsentito, diritti->Modifica() || diritti->Inserimento());
    diritti->Flag(Abilitazione::CancellazioneConsentita, diritti->Cancellazione());
    diritti->Flag(Abilitazione::NuovoConsentito, diritti->Inserimento());
    diritti->Flag(Abilitazione::ElaborazioneConsentita, diritti->Lettura());
    diritti->Flag(Abilitazione::StampaConsentita, diritti->Lettura());
    return diritti;
}

Ref<IclsAbilitazioniProfiliUtenti> clsProfiliUtenti::AbilitazioniFunzioni(Variant& transazione, Variant& infoSystem,
                                                                          const std::string& funzioni) {
    auto unione = make<clsAbilitazioniProfiliUtenti>();
    unisciAbilitazioni(*this, transazione, infoSystem, funzioni, *unione);
    return unione;
}

const ClassInfo& clsProfiliUtenti::classInfo() {
    using T = clsProfiliUtenti;
    // Omitted arguments become Nothing and an empty code, so AbilitazioniUtente called with no
    // arguments gives the current user's rights over all functions together.
    static const ClassInfo info =
        Members<T>("clsProfiliUtenti", kServiceProgId, guid("{5F8A1C3E-2D47-4B96-A0E5-C81D7B2F6A94}"),
                   IclsProfiliUtenti::iid)
            .method("AbilitazioniUtente",
                    {optByRefParam("a_objTransazione", VarType::Variant, Variant::nothing()),
                     optByRefParam("a_objInfoSystem", VarType::Variant, Variant::nothing()),
                     optParam("a_strCodFunzione", VarType::String, Variant(""))},
                    VarType::Object,
                    [](T& o, CallArgs& a) { return Variant(o.AbilitazioniUtente(a[0], a[1], a[2].asString())); })
            .method("AbilitazioniFunzioni",
                    {optByRefParam("a_objTransazione", VarType::Variant, Variant::nothing()),
                     optByRefParam("a_objInfoSystem", VarType::Variant, Variant::nothing()),
                     optParam("a_strFunzioni", VarType::String, Variant(""))},
                    VarType::Object,
                    [](T& o, CallArgs& a) { return Variant(o.AbilitazioniFunzioni(a[0], a[1], a[2].asString())); })
            .build();
    return info;
}

}  // namespace orv::rights
