// DecodificaCliForAnagraficaSto: the default sites, one decoding query in one
// of two forms, the first bank when the record names none, and the
// obsolete-code refusal. The query's columns are rows of tables below, one
// table per stretch of the select list; every value is a "?" parameter.
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/tables/co_clifor.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace {

// How a column of the middle stretch of the subject form is taken.
enum class Rule {
    // What decides is whether a record was joined, not whether its column is filled: a joined
    // record's Null stays Null and is not replaced by the base customer's value.
    RecordOrBase,    // the joined record's value, else the base customer's
    RecordOrBase0,   // the same, "0" when it comes from a base customer without one
    RecordOr0,       // the record's value, "0" when Null or no record joined
    RecordOrZero,    // the record's value, 0 when Null or no record joined
};

// The name serves three times: as the column of CO_CLIFOR, as the column of CO_CLIFOR_BASE and as
// the alias in the result, so it must exist under the same spelling in both joins.
struct Col {
    std::string_view name;
    Rule rule;
};

// Positions 1 to 12 of both forms, taken from the history row valid at the date. In the record
// form they are Null when the subject has no period holding that day.
constexpr std::string_view kSubjectColumns[] = {
    "des_ragsoc", "des_indir_res", "cod_cap_res", "des_localita_res", "sig_prov_res", "sig_fax_res",
    "cod_valuta", "cod_lingua", "cod_piva", "cod_cfisc", "cod_cfisc_estero", "des_email1"};

// Positions 14 to 23 of both forms. The method later reads ind_clifor to learn whether a record
// was joined and dat_obsoleto for the refusal, so both must stay in the list.
constexpr std::string_view kRecordHead[] = {"cod_clifor", "cod_testo",  "ind_gest_ivacassa", "ind_clifor",
                                            "dat_obsoleto", "cod_ipa",  "dat_ini_fe",        "ind_mod_invio_hub",
                                            "cod_idest",  "dat_ini_b2b"};

// Positions 26 to 58 and 61 to 66 of the record form: CO_CLIFOR's own columns.
constexpr std::string_view kRecordMiddle1[] = {
    "cod_caurit",        "val_fido",          "cod_contropartita", "prc_sco1",         "prc_sco2",
    "cod_iva",           "cod_zona",          "cod_szona",         "cod_listino",      "cod_listino_cl",
    "cod_agente",        "cod_pag",           "cod_vettore",       "cod_asp_beni",     "cod_mezzo_trasp",
    "cod_porto",         "flg_addebito_bollo", "flg_addebito_spese", "flg_riep_bolle",  "flg_scrp_fin_fat",
    "flg_riep_proforma", "prc_magg_onorari",  "ind_stampa_parc",   "flg_rivalsa_inps", "flg_parc_proforma",
    "num_contrib_noapp", "cod_banca1",        "cod_agenzia1",      "sig_ccbanc1",      "cod_agenzia_azi",
    "ind_bloccato",      "cod_tipodoc_abitu", "flg_fittizio_ecom"};
// Kept apart from the first stretch because the two account columns sit between them, at positions
// 59 and 60.
constexpr std::string_view kRecordMiddle2[] = {"cod_catprovvi",     "flg_riep_ordini",  "flg_evas_completa",
                                               "ind_fido_doc_evas", "ind_fido_impegni", "ind_lordo_inc"};

// Positions 26 to 59 of the subject form.
constexpr Col kSubjectMiddle[] = {
    {"val_fido", Rule::RecordOrZero},          {"cod_contropartita", Rule::RecordOrBase},
    {"prc_sco1", Rule::RecordOrBase},          {"prc_sco2", Rule::RecordOrBase},
    {"cod_iva", Rule::RecordOrBase},           {"cod_zona", Rule::RecordOrBase},
    {"cod_szona", Rule::RecordOrBase},         {"cod_listino", Rule::RecordOrBase},
    {"cod_listino_cl", Rule::RecordOrBase},    {"cod_agente", Rule::RecordOrBase},
    {"cod_pag", Rule::RecordOrBase},           {"cod_vettore", Rule::RecordOrBase},
    {"cod_asp_beni", Rule::RecordOrBase},      {"cod_mezzo_trasp", Rule::RecordOrBase},
    {"cod_porto", Rule::RecordOrBase},         {"flg_addebito_bollo", Rule::RecordOrBase0},
    {"flg_addebito_spese", Rule::RecordOrBase0}, {"flg_riep_bolle", Rule::RecordOrBase0},
    {"flg_scrp_fin_fat", Rule::RecordOrBase0}, {"num_contrib_noapp", Rule::RecordOrBase},
    {"cod_banca1", Rule::RecordOrBase},        {"cod_agenzia1", Rule::RecordOrBase},
    {"sig_ccbanc1", Rule::RecordOrBase},       {"cod_agenzia_azi", Rule::RecordOrBase},
    {"ind_bloccato", Rule::RecordOrBase0},     {"cod_tipodoc_abitu", Rule::RecordOrBase},
    {"flg_fittizio_ecom", Rule::RecordOrBase0}, {"cod_catprovvi", Rule::RecordOrBase},
    {"flg_riep_ordini", Rule::RecordOrBase0},  {"flg_evas_completa", Rule::RecordOrBase0},
    {"ind_fido_doc_evas", Rule::RecordOr0},    {"ind_fido_impegni", Rule::RecordOr0},
    {"ind_lordo_inc", Rule::RecordOrBase0}};

// The last 32 columns of both forms: expression, name.
constexpr std::pair<std::string_view, std::string_view> kTail[] = {
    {"COALESCE(CO_PIACONT.des_piacont_var, CO_PIACONT.des_piacont)", "des_piacont"},
    {"CO_PIACONT2.flg_rari", "flg_rari"},
    {"MG_TIPODOC.des_tipodoc", "des_tipodoc_abitu"},
    {"CA_IVA.des_iva", "des_iva"},
    {"RI_PERC.ind_tipo_perc", "ind_tipo_perc"},
    {"RI_PERC.cod_caurit", "cod_caurit_perc"},
    {"RI_PERC.cod_cnp", "cod_cnp_perc"},
    {"RI_PERC.ind_lordo_pag", "ind_lordo_pag"},
    {"RI_PERC.ind_lordo_doc", "ind_lordo_doc_for"},
    {"RI_PERC.cod_pdc_ritenuta", "cod_pdc_ritenuta"},
    {"RI_PERC.cod_pdc_anticipi", "cod_pdc_anticipi"},
    {"CA_RI_CASPREV.ind_contr_prev", "ind_contr_prev"},
    {"RI_PERC.cod_tipo_enasarco", "cod_tipo_enasarco"},
    {"CA_LINGUA.des_lingua", "des_lingua"},
    {"CO_ZONE.des_zona", "des_zona"},
    {"CO_SZONE.des_szona", "des_szona"},
    {"CO_AGENTI_DES.des_ragsoc", "des_agente"},
    {"CA_BANCHE.des_banca", "des_banca"},
    {"CA_AGENZIE.des_agenzia", "des_agenzia"},
    {"CA_BANCHE1.des_banca", "des_agenzia_azi"},
    {"COALESCE(CO_PIACONT_FIN.des_piacont_var, CO_PIACONT_FIN.des_piacont)", "des_piacont_fin"},
    {"?", "cdn_sede_amm"},
    {"?", "cdn_sede_div"},
    {"COALESCE(CA_NAZIONI.ind_area_naz, '0')", "ind_area_naz"},
    {"COALESCE(CA_NAZIONI.ind_sepa, 'S')", "ind_sepa"},
    {"CA_PORTO.des_porto", "des_porto"},
    {"CA_ASPBENI.des_asp_beni", "des_asp_beni"},
    {"CO_CLIFOR.flg_revcha_acq", "flg_revcha_acq"},
    {"CO_CLIFOR.ind_sogg_revcha", "ind_sogg_revcha"},
    {"CO_CLIFOR.flg_escluso_food", "flg_escluso_food"},
    {"CO_CLIFOR.ind_gest_splitp", "ind_gest_splitp"},
    {"CO_CLIFOR.dat_att_splitp", "dat_att_splitp"}};

// The joins of both forms, after the head of each.
constexpr std::string_view kCommonJoins =
    " LEFT OUTER JOIN CO_CLIFOR CO_CLIFOR_BASE ON CO_CLIFOR_BASE.cod_clifor = VW_AZIENDA_PAR.cod_cliente_base"
    " AND CO_CLIFOR_BASE.ind_clifor = VW_AZIENDA_PAR.ind_cliente_base"
    " LEFT OUTER JOIN VW_PIACONT CO_PIACONT ON CO_CLIFOR_PIACONT.cod_piacont = CO_PIACONT.cod_piacont"
    " LEFT OUTER JOIN MG_TIPODOC ON CO_CLIFOR.cod_tipodoc_abitu = MG_TIPODOC.cod_tipodoc"
    " LEFT OUTER JOIN CA_IVA ON CO_CLIFOR.cod_iva = CA_IVA.cod_iva"
    " LEFT OUTER JOIN CA_LINGUA ON CA_ANAGRAFICHE_STO.cod_lingua = CA_LINGUA.cod_lingua"
    " LEFT OUTER JOIN CO_ZONE ON CO_CLIFOR.cod_zona = CO_ZONE.cod_zona"
    " LEFT OUTER JOIN CO_SZONE ON CO_CLIFOR.cod_zona = CO_SZONE.cod_zona AND CO_CLIFOR.cod_szona = CO_SZONE.cod_szona"
    " LEFT OUTER JOIN CA_ANAGRAFICHE_STO CO_AGENTI_DES ON CO_CLIFOR.cod_agente = CO_AGENTI_DES.cod_anagra"
    " AND CO_AGENTI_DES.dat_iniz_validita <= ? AND CO_AGENTI_DES.dat_fine_validita >= ?"
    " LEFT OUTER JOIN CA_BANCHE ON CO_CLIFOR.cod_banca1 = CA_BANCHE.cod_banca"
    " LEFT OUTER JOIN CA_AGENZIE ON CO_CLIFOR.cod_agenzia1 = CA_AGENZIE.cod_agenzia"
    " AND CO_CLIFOR.cod_banca1 = CA_AGENZIE.cod_banca"
    " LEFT OUTER JOIN CO_AGENZIA_AZI ON CO_CLIFOR.cod_agenzia_azi = CO_AGENZIA_AZI.cod_agenzia_azi"
    " LEFT OUTER JOIN CA_BANCHE CA_BANCHE1 ON CO_AGENZIA_AZI.cod_banca = CA_BANCHE1.cod_banca"
    " LEFT OUTER JOIN VW_PIACONT CO_PIACONT_FIN ON CO_AGENZIA_AZI.cod_piacont_fin = CO_PIACONT_FIN.cod_piacont"
    " LEFT OUTER JOIN CA_NAZIONI ON CA_NAZIONI.cod_naz = CA_ANAGRAFICHE_STO.cod_naz"
    " LEFT OUTER JOIN RI_PERC ON RI_PERC.cod_perc = CA_ANAGRAFICHE_STO.cod_anagra AND CO_CLIFOR.ind_clifor = 'F'"
    " LEFT OUTER JOIN CA_RI_CASPREV ON CA_RI_CASPREV.cod_cnp = RI_PERC.cod_cnp"
    " LEFT OUTER JOIN CO_CLIFOR_TESTI ON CO_CLIFOR_TESTI.cod_testo = CO_CLIFOR.cod_testo"
    " LEFT OUTER JOIN CA_PORTO ON CA_PORTO.cod_porto = CO_CLIFOR.cod_porto"
    " LEFT OUTER JOIN CA_ASPBENI ON CA_ASPBENI.cod_asp_beni = CO_CLIFOR.cod_asp_beni"
    " LEFT OUTER JOIN CO_PIACONT CO_PIACONT2 ON CO_CLIFOR_PIACONT.cod_piacont = CO_PIACONT2.cod_piacont";

// Starts from the customer/supplier record, so the record must exist while its history row may be
// missing. Placeholders in order: the date twice, then the customer/supplier kind. A record with
// several account rows gives one result row for each, which is why the order clause matters.
constexpr std::string_view kRecordHeadJoins =
    " FROM CO_CLIFOR"
    " LEFT OUTER JOIN VW_AZIENDA_PAR ON VW_AZIENDA_PAR.prg_param_azi = 1"
    " LEFT OUTER JOIN CA_ANAGRAFICHE_STO ON CO_CLIFOR.cod_clifor = CA_ANAGRAFICHE_STO.cod_anagra"
    " AND CA_ANAGRAFICHE_STO.dat_iniz_validita <= ? AND CA_ANAGRAFICHE_STO.dat_fine_validita >= ?"
    " LEFT OUTER JOIN CO_CLIFOR_PIACONT ON CO_CLIFOR.cod_clifor = CO_CLIFOR_PIACONT.cod_clifor"
    " AND CO_CLIFOR_PIACONT.ind_clifor = ?";
// The state test is on the record here: one that is switched off gives no row at all.
// Placeholders: the code, then the kind.
constexpr std::string_view kRecordWhere =
    " WHERE CO_CLIFOR.cod_clifor = ? AND CO_CLIFOR.ind_clifor = ? AND CO_CLIFOR.ind_stato_onoff = '1'";

// Starts from the subject's history, so a subject that is not yet a customer or supplier still
// gives a row. The kind is tested in the ON clause for that reason: in the WHERE clause it would
// drop the subjects without a record. The base customer's default account is joined as well, to
// stand in when the subject has none.
constexpr std::string_view kSubjectHeadJoins =
    " FROM CA_ANAGRAFICHE_STO"
    " LEFT OUTER JOIN VW_AZIENDA_PAR ON VW_AZIENDA_PAR.prg_param_azi = 1"
    " LEFT OUTER JOIN CO_CLIFOR ON CO_CLIFOR.cod_clifor = CA_ANAGRAFICHE_STO.cod_anagra AND CO_CLIFOR.ind_clifor = ?"
    " LEFT OUTER JOIN CO_CLIFOR_PIACONT ON CO_CLIFOR.cod_clifor = CO_CLIFOR_PIACONT.cod_clifor"
    " AND CO_CLIFOR.ind_clifor = CO_CLIFOR_PIACONT.ind_clifor"
    " LEFT OUTER JOIN CO_CLIFOR_PIACONT CO_CLIFOR_PIACONT_BASE"
    " ON VW_AZIENDA_PAR.cod_cliente_base = CO_CLIFOR_PIACONT_BASE.cod_clifor"
    " AND VW_AZIENDA_PAR.ind_cliente_base = CO_CLIFOR_PIACONT_BASE.ind_clifor"
    " AND CO_CLIFOR_PIACONT_BASE.flg_default = '1'";
// Both ends of the period are included, so a period starting or ending on the date itself matches.
// Placeholders: the code, then the date twice.
constexpr std::string_view kSubjectWhere =
    " WHERE CA_ANAGRAFICHE_STO.cod_anagra = ? AND CA_ANAGRAFICHE_STO.dat_iniz_validita <= ?"
    " AND CA_ANAGRAFICHE_STO.dat_fine_validita >= ? AND CA_ANAGRAFICHE_STO.ind_stato_onoff = '1'";

// The default account first; rows without an account row after it, on both engines.
constexpr std::string_view kOrder = " ORDER BY CO_CLIFOR_PIACONT.flg_default DESC NULLS LAST";

// Turns a rule into SQL. The record's key, cod_clifor, tells whether the outer join found a
// record. For flg_riep_ordini without a record, a base customer holding '1' gives '1' and one
// holding Null gives '0'; with a record, its own value comes out even when Null.
std::string subjectExpression(const Col& c) {
    const std::string rec = "CO_CLIFOR." + std::string(c.name);
    const std::string base = "CO_CLIFOR_BASE." + std::string(c.name);
    switch (c.rule) {
        case Rule::RecordOrBase: return "CASE WHEN CO_CLIFOR.cod_clifor IS NULL THEN " + base + " ELSE " + rec + " END";
        case Rule::RecordOrBase0:
            return "CASE WHEN CO_CLIFOR.cod_clifor IS NULL THEN COALESCE(" + base + ", '0') ELSE " + rec + " END";
        case Rule::RecordOr0: return "COALESCE(" + rec + ", '0')";
        // The zero is a number here and a text in the rule above, matching the amount val_fido
        // against the one-character indicators.
        case Rule::RecordOrZero: return "COALESCE(" + rec + ", 0)";
    }
    return rec;
}

// The decoding query of one form: 99 columns for the record form, 93 for the subject form.
std::string decodingSql(bool subjectForm) {
    // Items are pushed in result order, so a column inserted anywhere shifts the position of all
    // that follow. Code that reads by position depends on this order; the method below reads by
    // name.
    std::vector<std::string> items;
    for (auto c : kSubjectColumns) items.push_back("CA_ANAGRAFICHE_STO." + std::string(c));
    // Position 13 says only whether the subject has a note, not what it says.
    items.push_back("CASE WHEN CA_ANAGRAFICHE_STO.des_note IS NULL THEN '0' ELSE '1' END AS flg_note");
    for (auto c : kRecordHead) items.push_back("CO_CLIFOR." + std::string(c));
    items.push_back("CO_CLIFOR_TESTI.flg_automatico");
    items.push_back("CO_CLIFOR_TESTI.flg_evas_auto");
    // The forms share their first 25 columns and their last 32 and differ in between: the record
    // form has 42 columns there, 25 + 42 + 32 = 99, and the subject form 36, 25 + 36 + 32 = 93.
    // The account columns come at 59 and 60 in the first and at 60 and 61 in the second.
    if (subjectForm) {
        for (const Col& c : kSubjectMiddle) items.push_back(subjectExpression(c) + " AS " + std::string(c.name));
        items.push_back(subjectExpression({"ind_lordo_doc", Rule::RecordOrBase0}) + " AS ind_lordo_doc_cli");
        // The subject's own account wins; the base customer's default account fills in only when
        // there is none.
        items.push_back("COALESCE(CO_CLIFOR_PIACONT.cod_piacont, CO_CLIFOR_PIACONT_BASE.cod_piacont) AS cod_piacont");
        items.push_back(
            "COALESCE(CO_CLIFOR_PIACONT.flg_default, CO_CLIFOR_PIACONT_BASE.flg_default, '0') AS flg_default");
    } else {
        for (auto c : kRecordMiddle1) items.push_back("CO_CLIFOR." + std::string(c));
        items.push_back("CO_CLIFOR_PIACONT.cod_piacont");
        items.push_back("CO_CLIFOR_PIACONT.flg_default");
        for (auto c : kRecordMiddle2) items.push_back("CO_CLIFOR." + std::string(c));
        // Renamed because the tail also carries an ind_lordo_doc, that of RI_PERC, under the name
        // ind_lordo_doc_for.
        items.push_back("CO_CLIFOR.ind_lordo_doc AS ind_lordo_doc_cli");
    }
    // Two of these expressions are bare placeholders, for the default sites. As the select list
    // comes before the joins in the text, their values must lead the parameter list.
    for (const auto& [expr, name] : kTail) items.push_back(std::string(expr) + " AS " + std::string(name));

    std::string sql = "SELECT ";
    for (size_t i = 0; i < items.size(); ++i) sql += (i ? ", " : "") + items[i];
    // The common joins refer to tables named in the head of each form, so the head must come
    // first. The order of the pieces also fixes the order of the placeholders: select list, head,
    // common joins, WHERE.
    sql += subjectForm ? kSubjectHeadJoins : kRecordHeadJoins;
    sql += kCommonJoins;
    sql += subjectForm ? kSubjectWhere : kRecordWhere;
    sql += kOrder;
    return sql;
}

const std::string& decodingText(bool subjectForm) {
    // Both texts are built together on the first call and kept for the life of the program, so the
    // returned reference stays valid and later calls build nothing.
    static const std::string record = decodingSql(false), subject = decodingSql(true);
    return subjectForm ? subject : record;
}

// Sets no order, so when a subject has two default sites of one kind the code cannot tell which
// will be read last.
constexpr std::string_view kDefaultSites =
    "SELECT cdn_sede, ind_sede FROM CA_SEDI WHERE cod_anagra_sede = ? AND flg_predefinita = '1'";
// The customer/supplier's plain bank accounts; rows without a bank code first, as the first-bank rule expects.
constexpr std::string_view kBanks =
    "SELECT cod_banca, cod_agenzia, sig_ccbanc FROM CO_CLIFOR_BANCHE WHERE cod_clifor = ? AND ind_clifor = ?"
    " AND cod_tipo_pag IS NULL AND flg_default = '0'"
    " ORDER BY cod_banca NULLS FIRST, cod_agenzia NULLS FIRST, sig_ccbanc NULLS FIRST";

// A date argument as a whole day; 0 (or left out) is today.
Date day(const Variant& v) {
    const Variant& d = v.deref();
    // A left-out argument is settled before the conversion, so CDate is never asked to convert it.
    if (d.isMissing() || d.isEmpty()) return vb::Today();
    const double serial = vb::CDate(d).serial;
    // Drops the time of day: 45000.75 becomes 45000. With its time kept, a date on the last day of
    // a period would compare greater than the period's end and miss it.
    return serial == 0 ? vb::Today() : Date{std::floor(serial)};
}

// The placeholders carry no names, so a value is matched to its "?" by position alone.
Variant values(std::initializer_list<Variant> v) { return Variant(SafeArray::of(v)); }

}  // namespace

// Reads the default sites, runs the decoding query with them as constants, completes the bank
// columns of the first row and then refuses an obsolete record. With accettaAnagrafica the query
// starts from the subject and a missing record is accepted; without it the record must exist. When
// nothing matches, the empty recordset is returned and no error is raised.
Ref<ado::Recordset> CliForFrame::DecodificaCliForAnagraficaSto(Variant& transazione, const std::string& codAnagra,
                                                               const Variant& validita, const std::string& indClifor,
                                                               bool accettaAnagrafica, bool gestisciObsoleto,
                                                               const Variant& dataObsoleto) {
    // The connection is closed with the mode its open returned on every way out.
    ConnectionScope cn(db(), transazione, ConnectionScope::whenGiven);
    try {
        cn.open();
        const Variant riferimento(day(dataObsoleto));
        // Subject periods begin and end on whole days: the validity date is compared as a day.
        const Variant data(day(validita));
        const Variant code(codAnagra), ind(indClifor);

        // Zero stands for no default site of that kind and reaches the result as it is, in
        // cdn_sede_amm or cdn_sede_div.
        int32_t sedeAmm = 0, sedeDiv = 0;
        {
            Ref<ado::Recordset> sites = db().ApriRecordsetLettura(transazione, std::string(kDefaultSites), values({code}));
            for (; !sites->Eof(); sites->MoveNext()) {
                // Joining with an empty text turns a Null kind into "", which matches neither
                // letter, so the row is passed over.
                const std::string kind = vb::CStr(vb::Concat(sites->Fields("ind_sede").Value(), Variant("")));
                // Each match overwrites the one before, so the last row of a kind is the one kept.
                if (kind == "A") sedeAmm = vb::CLng(sites->Fields("cdn_sede").Value());
                else if (kind == "D") sedeDiv = vb::CLng(sites->Fields("cdn_sede").Value());
            }
        }

        const Variant amm(sedeAmm), div(sedeDiv);
        // Both lists open with the two sites of the select list. The subject form then takes the
        // kind for its head, the date pair for the agent's period, and the code and date pair for
        // the WHERE, eight in all. The record form takes the date pair and kind for its head, the
        // agent's date pair, and the code and kind, nine in all. A "?" added to any piece of the
        // query needs its value at the same place here.
        Variant params = accettaAnagrafica ? values({amm, div, ind, data, data, code, data, data})
                                           : values({amm, div, data, data, ind, data, data, code, ind});
        Ref<ado::Recordset> rs = db().ApriRecordsetLettura(transazione, decodingText(accettaAnagrafica), params);

        // Bof and Eof together mean no rows, and reading a field would then fail. The steps inside
        // work on the current row, the first, which the order clause makes the default account's
        // when there is one.
        if (!(rs->Bof() && rs->Eof())) {
            auto value = [&](std::string_view name) { return rs->value(name); };
            // ind_clifor is Null only in the subject form with no record joined; there the bank
            // columns come from the base customer and the subject's own accounts are not looked
            // up. All three columns must be Null: a record naming just an agency keeps what it
            // has.
            if (!value("ind_clifor").isNull() && value("cod_banca1").isNull() && value("cod_agenzia1").isNull() &&
                value("sig_ccbanc1").isNull()) {
                Ref<ado::Recordset> banks = db().ApriRecordsetLettura(transazione, std::string(kBanks), values({code, ind}));
                // Copies the three columns together, so that bank, agency and account number come
                // from the same account.
                auto take = [&] {
                    rs->Fields("cod_banca1").setValue(banks->Fields("cod_banca").Value());
                    rs->Fields("cod_agenzia1").setValue(banks->Fields("cod_agenzia").Value());
                    rs->Fields("sig_ccbanc1").setValue(banks->Fields("sig_ccbanc").Value());
                };
                if (!banks->Eof()) {
                    // The first row is taken even without a bank code, so its agency and account
                    // number remain if no other row does better. With accounts (Null, Null, "1")
                    // and ("B", "2", "3") the first is taken and then replaced by the second; with
                    // the first alone it stays.
                    take();
                    if (banks->Fields("cod_banca").Value().isNull()) {
                        // The first account with a bank code, when there is one.
                        while (!banks->Eof() && banks->Fields("cod_banca").Value().isNull()) banks->MoveNext();
                        if (!banks->Eof()) take();
                    }
                }
            }
            // Null when the record has no obsolescence date or when no record was joined, and the
            // check is then skipped.
            const Variant obsoleto = value("dat_obsoleto");
            // Whole days are compared and the day itself counts: a code obsolete from 45000.6 is
            // examined for a reference date of 45000, while one obsolete from 45001 is not.
            if (gestisciObsoleto && !obsoleto.isNull() &&
                std::floor(vb::CDate(obsoleto).serial) <= riferimento.asDate().serial) {
                // The date test only decides whether to ask; the refusal depends on this answer,
                // and zero lets the record through.
                if (util().CodiceObsoleto(transazione, std::string(member().table), obsoleto, riferimento, "Cod. Cli./For.") != 0) {
                    int32_t numero = kCodiceObsoleto;
                    throw ComError(kCodiceObsoleto, vb::CStr(msg().TestoMessaggio(numero, "", "", "", "")));
                }
            }
        }
        cn.close();
        return rs;
    } catch (const ComError&) {
        // The obsolete refusal passes here too and keeps its number and text.
        throw;
    } catch (...) {
        // Any other exception is turned into a ComError first, so callers have one error type to
        // handle.
        throw currentError();
    }
}

}  // namespace orv::masterdata
