// The start of a print/processing entry from another application's
// processing: the sub-item's menu definition for the current user (the first
// user query by its number, so that every engine picks the same one) becomes
// the run options and the parameter collections the shell would pass, the call
// is recorded in the caller's parameter bag, and then the window opens with
// the entry's caller kind ("Z", or "P" for an entry that says so) or only the
// run options go back. Whatever step fails, the caller is enabled again
// before the error reaches it.
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_entry.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;

namespace {

constexpr const char* kSorgente = "ORVClientApp.clsClientApp";
// The top bit of these numbers does not fit a positive int32_t; the cast keeps the bits, so
// 0x8004140D becomes -2147216371, the signed form in which e.number() is compared below.
constexpr int32_t kSubvoceInesistente = static_cast<int32_t>(0x8004140D);
constexpr int32_t kMancaUserService = static_cast<int32_t>(0x800413BA);
constexpr int32_t kNessunDiritto = static_cast<int32_t>(0x80041DB4);

// The menu definition of a sub-item: its user queries visible to the user, the
// sub-item and the queries' background flag; the sub-item code is bound.
constexpr const char* kSqlMenu =
    "SELECT SY_QUERY_UTEAZI.cod_voce, SY_QUERY_UTEAZI.prg_queryute, SY_QUERY_UTEAZI.prg_tab, SY_QUERY_UTEAZI.cod_azienda, "
    "SY_QUERY_UTEAZI.cod_utente, SY_QUERY_UTEAZI.cdn_query, SY_QUERY_UTEAZI.des_queryute, SY_QUERY_UTEAZI.flg_default, "
    "SY_QUERY_UTEAZI.flg_standard, SY_QUERY_UTEAZI.prg_net, SY_SUBVOCE.cod_errore, SY_SUBVOCE.cdn_metaquery, "
    "SY_SUBVOCE.des_parametri_bs, SY_SUBVOCE.des_parametri_us, SY_SUBVOCE.des_printerdef, SY_SUBVOCE.des_rpt, "
    "SY_SUBVOCE.des_subvoce, SY_SUBVOCE.cod_bs_tab, SY_SUBVOCE.cod_userservice, SY_SUBVOCE.ind_tipo_elab, "
    "SY_SUBVOCE.num_livello, SY_SUBVOCE.txt_where_rpt, SY_SUBVOCE.des_parametri_rpt, SY_QUERY_VOCE.cod_azienda_cre, "
    "SY_QUERY_VOCE.cod_icona_large, SY_QUERY_VOCE.cod_icona_small, SY_QUERY_VOCE.cod_subvoce, SY_QUERY_VOCE.cod_utente_cre, "
    "SY_QUERY_VOCE.des_query, SY_QUERY_VOCE.flg_pubblico, SY_QUERY_VOCE.flg_standard AS flg_standard_query, "
    "SY_QUERY_VOCE.des_rpt AS des_rpt_utente, SY_QUERY_VOCE.txt_querydef, SY_BKG_QUERYUTEAZI.flg_background "
    "FROM SY_QUERY_UTEAZI INNER JOIN SY_QUERY_VOCE ON SY_QUERY_UTEAZI.cdn_query = SY_QUERY_VOCE.cdn_query "
    "INNER JOIN SY_SUBVOCE ON SY_QUERY_VOCE.cod_subvoce = SY_SUBVOCE.cod_subvoce "
    "LEFT OUTER JOIN SY_BKG_QUERYUTEAZI ON SY_BKG_QUERYUTEAZI.prg_queryute = SY_QUERY_UTEAZI.prg_queryute "
    "WHERE SY_QUERY_UTEAZI.cdn_query = SY_QUERY_VOCE.cdn_query AND SY_QUERY_UTEAZI.cod_voce = SY_SUBVOCE.cod_voce "
    "AND SY_SUBVOCE.cod_subvoce = ?";

struct BagEntry {
    const char* chiave;
    int32_t tipo;
    const char* descrizione;
};
// The rows pair by position with the array valori in the method below: index 2, richiamato_appl,
// takes the value true there. A row added, removed or moved here needs the same change in valori,
// because the loop that fills the bag runs to the size of this table.
constexpr BagEntry kVoci[] = {
    {"subvoce_chiamante", 0, "Subvoce chiamante"},
    {"subvoce_richiamata", 0, "Subvoce chiamata"},
    {"richiamato_appl", 6, "Programma chiamato da ORVClientAppl.AvviaElaborazioneRichiamataAppl"},
    {"nomi_campi", 0, "Lista dei campi dello user separati dal |"},
    {"valori_campi", 0, "Valori dei campi dello user separati dal |"},
};

}  // namespace

// The bag is filled before the choice between opening the window and returning the options, so it
// carries the call's entries on both paths. The caller's options variable is written only when no
// window opens; otherwise the options travel inside AvviaArgs.
void PrintJobEntry::IUserObjectApplElab_AvviaElaborazioneRichiamataAppl(ApplStartArgs& a) {
    Variant& callback = a.callback.deref();
    const bool zoom = d_.tipoChiamanteAppl == "Z";
    try {
        Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
        Variant opzioni(CreateObject("ORVSystem.clsElabOpzioni"));
        const Variant info = member(a.libraries, "ORVSystem_clsInfoSystem");
        Variant& util = a.utilita.deref();
        // What counts as empty is decided by StringaNulla of the utility object the caller passed,
        // not by a C++ test such as isNull.
        auto nulla = [&](const Variant& v) { return CBool(callWith(util, "StringaNulla", {v})); };

        // Yields a condition on SY_QUERY_UTEAZI for the current user. The fifth argument is passed
        // as missing so that true stays the sixth.
        const std::string filtro = vb::textOf(callWith(member(a.libraries, "ORVParametriMTS_clsParametriAccessiMTS"),
                                                 "IncludiGestioneUtente",
                                                 {getProperty(info, "CodUtente"), getProperty(info, "TipoUtente"),
                                                  getProperty(info, "CodAzienda"), Variant("SY_QUERY_UTEAZI"),
                                                  Variant::missing(), Variant(true)}));
        std::string sql = kSqlMenu;
        // The parentheses keep an OR inside the filter from escaping the sub-item condition:
        // without them, "cod_subvoce = ? AND x OR y" would also return rows of other sub-items
        // that satisfy y.
        if (!Trim(filtro).empty()) sql += " AND (" + filtro + ")";
        sql += " ORDER BY SY_QUERY_UTEAZI.cdn_query";
        // The array holds one value for the one "?" at the end of kSqlMenu; a further marker in
        // that text needs a further value here, in the same order.
        Variant rsv = callWith(menu, "EseguiQuery",
                               {byRef(a.transazione.deref()), Variant(sql),
                                Variant(SafeArray::of({Variant(a.subVoceDaChiamare)}))});
        auto rs = rsv.asObject<ado::Recordset>();
        // Bof and Eof both true is how ADO shows an empty recordset. Stopping here means the
        // column reads below have a current row, and nothing later moves the cursor, so they all
        // describe the same row.
        if (!rs || (rs->Bof() && rs->Eof())) throw ComError(kSubvoceInesistente, "Codice subvoce inesistente!", kSorgente);
        auto field = [&](const char* name) { return rs->Fields(Variant(name)).Value(); };

        Variant utilMts = member(a.libraries, "ORVUtilitaMTS_clsUtilitaMTS");
        // An empty column gives a new, empty collection instead of nothing, because the bag is
        // added to parametriUs later even when the sub-item defines no parameters.
        auto collezione = [&](const char* colonna) {
            const Variant v = field(colonna);
            if (nulla(v)) return Variant(CreateObject("ORVClientApp.clsCollection"));
            return callWith(utilMts, "DecodificaParametri", {Variant(CStr(v))});
        };
        Variant parametriRpt = collezione("des_parametri_rpt");
        Variant parametriUs = collezione("des_parametri_us");
        // The empty test comes before CStr, since VB's conversions raise an error on Null.
        const std::string whereFissa = nulla(field("txt_where_rpt")) ? std::string() : CStr(field("txt_where_rpt"));

        const std::string tipo = vb::textOf(field("ind_tipo_elab"));
        // Kinds "B" and "Z" cannot start without a user service; other kinds pass with the column
        // empty. The error text is just the table name.
        if ((tipo == "B" || tipo == "Z") && nulla(field("cod_userservice")))
            throw ComError(kMancaUserService, "SY_SUBVOCE", kSorgente);

        // The caller's report, else the user query's own, else the sub-item's.
        std::string nomeReport = a.nomeReport;
        if (nulla(Variant(nomeReport))) {
            Variant fmt = member(a.libraries, "ORVFormattazioni_clsFormattazioni");
            auto formatted = [&](const char* colonna) {
                Variant t(vb::textOf(field(colonna)));
                return vb::textOf(callWith(fmt, "FormattazioneStatica", {byRef(t), Variant(int16_t{0})}));
            };
            const std::string utente = formatted("des_rpt_utente");
            // The formatted text of the user's report only tells whether there is one: if so, the
            // column's unformatted value is used, while the sub-item's report is used as
            // formatted.
            nomeReport = utente.empty() ? formatted("des_rpt") : vb::textOf(field("des_rpt_utente"));
        }
        const Variant metaquery = field("cdn_metaquery");
        // A metaquery that is null becomes 0, and CLng runs only when there is a number to
        // convert.
        const int32_t codMetaQuery = CBool(callWith(util, "InteroLungoNullo", {metaquery})) ? 0 : CLng(metaquery);

        letProperty(opzioni, "NomeReport", Variant(nomeReport));
        letProperty(opzioni, "DesQueryUte", Variant(vb::textOf(field("des_queryute"))));
        letProperty(opzioni, "IndTipoElab", Variant(tipo));
        letProperty(opzioni, "NumeroCopie", Variant(int32_t{1}));
        letProperty(opzioni, "CodiceSubvoce", Variant(vb::textOf(field("cod_subvoce"))));
        letProperty(opzioni, "MultiAzi", Variant(true));
        letProperty(opzioni, "ModalitaEsecuzioneStampa", Variant(mes::Elabora));

        Variant& bag = a.objectParam.deref();
        // A bag the caller already has is kept and added to. Otherwise the new one is assigned
        // through the reference, so the caller also ends up holding it.
        if (!bag.holdsObject()) bag.assign(Variant(CreateObject("ORVObjectParam.clsParametriManager")));
        const Variant valori[] = {Variant(a.subVoceChiamante), Variant(a.subVoceDaChiamare), Variant(true),
                                  Variant(vb::textOf(a.nomiCampi)), Variant(vb::textOf(a.valoriCampi))};
        for (size_t i = 0; i < std::size(kVoci); ++i)
            callWith(bag, "AggiungiVoce", {Variant(kVoci[i].chiave), Variant(kVoci[i].tipo), Variant(true),
                                           Variant(kVoci[i].descrizione), Variant(int32_t{3}), valori[i]});
        callWith(parametriUs, "Add", {bag, Variant("ObjectParam")});

        // Leaving here does not touch the calling zoom, which is disabled only further down.
        if (!a.lanciaGestione) {
            a.opzioni.deref().assign(opzioni);
            return;
        }
        // Disabled as late as possible, right before the window opens. The handler does not track
        // whether this line was reached: after any ComError it enables a zoom caller, even one
        // that was still enabled. On success nothing in this method enables it again.
        if (zoom) callWith(callback, "AbilChiamanteZoom", {Variant(false), Variant::missing()});
        Variant indice(int16_t{0});
        Variant descrittore = vbaGest_;
        AvviaArgs start{callback,   CLng(field("cdn_query")), std::string(d_.tipoChiamanteAppl), whereFissa,
                        parametriRpt, parametriUs, a.libraries, opzioni, false, descrittore, indice, a.pianifica,
                        false,      "0",                      codMetaQuery,                      0};
        Avvia(start);
    } catch (const ComError& e) {
        try {
            if (zoom && callback.holdsObject()) callWith(callback, "AbilChiamanteZoom", {Variant(true), Variant::missing()});
        } catch (const ComError&) {  // the start's own error is the one the caller must see
        }
        // Other errors go on unchanged. The missing-right error gets its text looked up by number,
        // and the new error keeps the number and source, so a caller that tests the number still
        // recognises it.
        if (e.number() != kNessunDiritto) throw;
        Variant n(kNessunDiritto);
        const std::string testo =
            vb::textOf(callWith(member(a.libraries, "ORVMsgAppMTS_clsMsgAppMTS"), "TestoMessaggio", {byRef(n)}));
        throw ComError(e.number(), testo, e.source());
    }
}

}  // namespace orv::printjob
