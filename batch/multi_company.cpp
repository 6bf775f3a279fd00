/*
 * Reads companies from SY_AZIENDE, hands them out as an in-memory recordset, and relays a
 * multi-company launch to the client framework. listaAziende asks aziendaDellaSessione whether the
 * session is tied to one company, and from that chooses the bounds it gives aziendeIntervallo.
 * avviaElaboraMultiAzi stores the selected codes in the controls bag before it makes the framework
 * call, so the bag already carries them when it is passed on. It reads its arguments by position,
 * so avviaElaboraMultiAziParams and its body have to change together.
 */
#include "batch/multi_company.h"

#include "batch/batch_object.h"
#include "batch/deliverable.h"
#include "batch/job_contract.h"
#include "batch/selected_companies.h"
#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/parameter_bag.h"

namespace orv::batch {

namespace {

constexpr int32_t kSessioneMultiAzienda = 8;
}  // namespace

// The two results without a code differ: nullopt sends listaAziende to the range in the controls,
// while an optional holding "" makes it return no rows. Test the optional before its text.
std::optional<std::string> aziendaDellaSessione(const Variant& infoSystem) {
    const Variant info = infoSystem.deref();
    if (!info.holdsObject()) return std::nullopt;
    if (vb::CLng(getProperty(info, "TipoSessione")) == kSessioneMultiAzienda) return std::nullopt;
    return vb::Trim(plainText(getProperty(info, "CodAzienda")));
}

std::vector<Azienda> aziendeIntervallo(Variant& transazione, const std::string& da, const std::string& a,
                                       const std::optional<std::string>& utente) {
    // The constant condition lets every later one start with AND. Placeholders are positional, so
    // each value must be added to `p` in the order of its "?". With da "A", an empty `a` and user
    // "U", the text gets two marks and `p` is {"A", "U"}.
    std::string sql = "SELECT cod_azienda, des_azienda, cod_dichiar_iva, flg_sogg_esti, flg_sogg_agg FROM SY_AZIENDE WHERE 1 = 1";
    std::vector<Variant> p;
    if (!da.empty()) {
        sql += " AND cod_azienda >= ?";
        p.emplace_back(da);
    }
    if (!a.empty()) {
        sql += " AND cod_azienda <= ?";
        p.emplace_back(a);
    }
    if (utente) {
        sql += " AND cod_azienda IN (SELECT cod_azienda FROM SY_UTEAZI WHERE cod_utente = ?)";
        p.emplace_back(*utente);
    }
    sql += " ORDER BY cod_azienda";
    // A statement without placeholders gets a missing argument, not an empty array; otherwise the
    // array runs from 0 to the number of values less one.
    Variant params = Variant::missing();
    if (!p.empty()) {
        SafeArray arr(0, static_cast<int32_t>(p.size()) - 1);
        for (size_t i = 0; i < p.size(); ++i) arr.set(static_cast<int32_t>(i), p[i]);
        params = Variant(std::move(arr));
    }
    auto db = CreateObjectAs<IclsDB>(std::string(kDbProgId));
    ConnectionScope cn(*db, transazione);
    Ref<ado::Recordset> rows;
    try {
        rows = db->ApriRecordsetLettura(transazione, sql, params);
    } catch (...) {
        cn.close();  // a failing close is the error raised
        throw;
    }
    // The rows are walked after this close, so the loop below relies on a recordset that stays
    // readable without the scope.
    cn.close();
    std::vector<Azienda> out;
    // Bof and Eof together mean an empty recordset, on which ADO's MoveFirst would fail.
    if (rows && !(rows->Bof() && rows->Eof()))
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            auto f = [&](const char* name) { return rows->Fields(Variant(name)).Value(); };
            Azienda az;
            az.codice = plainText(f("cod_azienda"));
            az.descrizione = plainText(f("des_azienda"));
            az.dichiaranteIva = plainText(f("cod_dichiar_iva"));
            // Only the text "1" changes the default "0". Likewise a blank flg_sogg_agg keeps 0 and
            // never reaches CLng.
            if (plainText(f("flg_sogg_esti")) == "1") az.soggettoEsteso = "1";
            if (const Variant agg = f("flg_sogg_agg"); !agg.isBlank()) az.soggettoAggregato = vb::CLng(agg);
            out.push_back(std::move(az));
        }
    return out;
}

Variant listaAziende(Variant& transazione, const Variant& infoSystem, const Variant& controlli, bool gruppiIva) {
    Ref<IclsParametriManager> c = controlli.optionalObject<IclsParametriManager>();
    // Without a bag, or without the key, the result is "", which aziendeIntervallo takes as an
    // open end.
    auto v = [&](const char* key) { return c && c->Esiste(key) ? vb::Trim(plainText(c->Valore(key))) : std::string(); };
    auto out = ado::Recordset::create();
    out->Fields().Append("cod_azienda", ado::DataType::VarWChar, 10);
    out->Fields().Append("des_azienda", ado::DataType::VarWChar, 80);
    out->Fields().Append("flg_flag", ado::DataType::VarWChar, 1);
    // Columns have to be added before Open, and in the order in which appendRow lists its values
    // below.
    if (gruppiIva) {
        out->Fields().Append("cod_dichiar_iva", ado::DataType::VarWChar, 10);
        out->Fields().Append("flg_sogg_esti", ado::DataType::VarWChar, 1);
        out->Fields().Append("flg_sogg_agg", ado::DataType::Integer, 0);
    }
    out->Open();
    std::vector<Azienda> aziende;
    const Variant info = infoSystem.deref();
    std::optional<std::string> utente;
    // Without a system information `utente` stays unset and no user filter applies. An object with
    // a blank CodUtente still sets it, so the filter then looks for the user "".
    if (info.holdsObject()) utente = vb::Trim(plainText(getProperty(info, "CodUtente")));
    if (const std::optional<std::string> sola = aziendaDellaSessione(infoSystem)) {
        // The same code at both ends selects one company. An empty code must stop here: as two
        // open ends it would return the whole range.
        if (!sola->empty()) aziende = aziendeIntervallo(transazione, *sola, *sola, utente);
    } else {
        aziende = aziendeIntervallo(transazione, v("cod_azienda_da"), v("cod_azienda_a"), utente);
    }
    for (const Azienda& az : aziende) {
        if (gruppiIva)
            out->appendRow({Variant(az.codice), Variant(az.descrizione), Variant("0"), Variant(az.dichiaranteIva),
                            Variant(az.soggettoEsteso), Variant(az.soggettoAggregato)});
        else
            out->appendRow({Variant(az.codice), Variant(az.descrizione), Variant("0")});
    }
    // Appending leaves the cursor on a late row, so readers are put back at the start; an empty
    // list is not moved.
    if (out->RecordCount() > 0) out->MoveFirst();
    return Variant(out);
}

Variant correlationBag(std::string_view correlation, std::string_view member, Variant& transazione, Variant& infoSystem) {
    Variant cr(CreateObject(std::string(correlation)));
    // The transaction goes by reference, so the called member works on the caller's variable; the
    // system information goes as a value.
    std::vector<Variant> args{Variant::byRef(transazione), infoSystem.deref()};
    return call(cr, member, args);
}

std::vector<ParamInfo> bagMultiAziParams() {
    return {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), optByRefParam("a_objElabOpzioni")};
}

std::vector<ParamInfo> leggiAziendeParams() {
    return {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_str1", VarType::String),
            param("a_str2", VarType::String), param("a_strWhere", VarType::String), param("a_strOrderBy", VarType::String),
            byRefParam("a_colControlliUser"), optParam("a_blnTutte", VarType::Boolean, Variant(false))};
}

std::vector<ParamInfo> avviaElaboraMultiAziParams() {
    return {byRefParam("a_colControlliUser"), byRefParam("a_colFormule"), byRefParam("a_colParametri"),
            byRefParam("a_objTransazione"), byRefParam("a_enElabActionBKG"), byRefParam("a_vntErrori"),
            byRefParam("a_vntWarning"), byRefParam("a_strWhere"), param("a_clsGestVal"),
            byRefParam("a_objInfoSystem"), byRefParam("a_objElabOpzioni"), byRefParam("a_objElabSystem"),
            byRefParam("a_rsAziende"), byRefParam("a_strSQL"), byRefParam("a_blnTransazioneAttiva"),
            byRefParam("a_blnWarningBloccanti"), byRefParam("a_objObjectParam"), optByRefParam("a_objElabPianifica")};
}

Variant avviaElaboraMultiAzi(std::string_view frame, CallArgs& a) {
    // a[12] is the recordset of selected companies. It is not forwarded below, so this is the step
    // that carries the selection into the run.
    if (a[0].holdsObject())
        if (auto c = a[0].deref().asObject<IclsParametriManager>()) conAziendeSelezionate(*c, a[12]);
    Variant job(CreateObject(std::string(frame)));
    Variant app(CreateObject("ORVClientApp.clsClientApp"));
    // Written through deref, so the caller's action variable changes too; the other bits of the
    // action word stay as they were.
    a[4].deref().assign(Variant(vb::CLng(a[4].deref()) & ~azione::MultiAzienda));
    // a_clsGestVal is declared by value. The call gets a reference to this local, so a
    // reassignment there does not reach the caller's argument.
    Variant gestVal = a[8].deref(), macro = Variant::nothing();
    // The order is fixed: the job, a[0] to a[7], gestVal, a[9] to a[11], a[13], a[14] as a Boolean
    // value, a[15] to a[17], then the macro set to Nothing, 19 arguments in all.
    std::vector<Variant> args{Variant::byRef(job)};
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7}) args.push_back(Variant::byRef(a[i].deref()));
    args.push_back(Variant::byRef(gestVal));
    for (size_t i : {9, 10, 11, 13}) args.push_back(Variant::byRef(a[i].deref()));
    args.push_back(Variant(vb::CBool(a[14].deref())));
    for (size_t i : {15, 16, 17}) args.push_back(Variant::byRef(a[i].deref()));
    args.push_back(macro);
    return Variant(vb::CBool(call(app, "AvviaElaboraRicorsivaBKG", args)));
}

}  // namespace orv::batch
