// The customer/supplier detail correlations' data: their tables in
// recordset-array order, each with its table object, from and where texts,
// the lookup columns and joins the first Init appends, and the keys of its
// re-read; their function codes and validation classes. clsCrCliForTesti: a
// standard text and its wording per language (the languages joined inner);
// clsCrCliforDett: a customer/supplier row and its codes per point of sale;
// clsCrCliforMail: a customer/supplier row and its e-mail addresses, read in
// the order of their sites and groups; clsCrCliForBanca: one bank account
// with the customer/supplier's main bank and a working column for the whole
// foreign account number.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_descriptor.h"
#include "masterdata/details/bank_lookup.h"

namespace orv::masterdata::detail_data {

using namespace orv::framework;

// ---- clsCrCliForTesti ----

inline constexpr std::string_view kLanguageSelect[] = {" ,CA_LINGUA.des_lingua "};
inline constexpr std::string_view kLanguageFrom[] = {
    " INNER JOIN CA_LINGUA ON CA_LINGUA.cod_lingua = CO_CLIFOR_TESTI_LN.cod_lingua "};

inline constexpr CorrelationTable kTextTables[] = {
    {"CO_CLIFOR_TESTI", "ORVBGAnag.clsBtCO_CLIFOR_TESTI", " FROM CO_CLIFOR_TESTI AS CO_CLIFOR_TESTI ",
     " WHERE CO_CLIFOR_TESTI.cod_testo= ? ", {}, "cod_testo"},
    // The re-read key goes in the order of the record key, cod_testo first.
    {"CO_CLIFOR_TESTI_LN", "ORVBGAnag.clsBtCO_CLIFOR_TESTI_LN", " FROM CO_CLIFOR_TESTI_LN AS CO_CLIFOR_TESTI_LN ",
     " WHERE CO_CLIFOR_TESTI_LN.cod_testo= ? ", {{kLanguageSelect, kLanguageFrom, {}}}, "cod_testo cod_lingua"},
};

// The text and its languages: the delete also removes every language row of
// each deleted text, those the read's inner join hid among them.
inline constexpr RecordTable kTextRecord[] = {
    {"CO_CLIFOR_TESTI", "cod_testo", "V", kRead},
    {"CO_CLIFOR_TESTI_LN", "cod_testo cod_lingua", "V V", kRead | kDelete},
};
static_assert(recordMatchesArray(kTextTables, kTextRecord));

// ---- the customer/supplier header of clsCrCliforDett and clsCrCliforMail ----

inline constexpr std::string_view kHeaderSelect[] = {
    ", CA_ANAGRAFICHE.des_ragsoc, CA_ANAGRAFICHE.cod_piva, CA_ANAGRAFICHE.cod_cfisc "};
inline constexpr std::string_view kHeaderFrom[] = {
    " LEFT OUTER JOIN CA_ANAGRAFICHE ON (CO_CLIFOR.cod_clifor = CA_ANAGRAFICHE.cod_anagra) "};

inline constexpr CorrelationTable kHeader{
    "CO_CLIFOR", "ORVBGAnag.clsBtCO_CLIFOR", " FROM CO_CLIFOR AS CO_CLIFOR ",
    " WHERE CO_CLIFOR.ind_clifor= ? AND CO_CLIFOR.cod_clifor= ? ", {{kHeaderSelect, kHeaderFrom, {}}},
    "ind_clifor cod_clifor"};

// ---- clsCrCliforDett ----

inline constexpr std::string_view kPointOfSaleSelect[] = {", DT_PUNTO_VENDITA.des_punto_vendita "};
inline constexpr std::string_view kPointOfSaleFrom[] = {
    " LEFT OUTER JOIN DT_PUNTO_VENDITA ON (DT_PUNTO_VENDITA.cod_punto_vendita = DT_CLIFOR_CORR.cod_punto_vendita) "};

inline constexpr CorrelationTable kPointOfSaleTables[] = {
    kHeader,
    {"DT_CLIFOR_CORR", "ORVBGAnag.clsBtDT_CLIFOR_CORR", " FROM DT_CLIFOR_CORR AS DT_CLIFOR_CORR ",
     " WHERE DT_CLIFOR_CORR.ind_clifor= ? AND DT_CLIFOR_CORR.cod_clifor= ? ",
     {{kPointOfSaleSelect, kPointOfSaleFrom, {}}}, "ind_clifor cod_clifor cod_punto_vendita"},
};

// ---- clsCrCliforMail ----

inline constexpr std::string_view kMailSelect[] = {", CA_SEDI.des_sede, CA_GRUPPO_EMAIL.des_gruppo_email "};
inline constexpr std::string_view kMailFrom[] = {
    " LEFT OUTER JOIN CA_SEDI ON (CO_CLIFOR_EMAIL.cod_clifor = CA_SEDI.cod_anagra_sede AND ",
    "CO_CLIFOR_EMAIL.ind_sede = CA_SEDI.ind_sede AND ",
    "CO_CLIFOR_EMAIL.cdn_sede = CA_SEDI.cdn_sede) ",
    " LEFT OUTER JOIN CA_GRUPPO_EMAIL ON (CO_CLIFOR_EMAIL.cod_gruppo_email = CA_GRUPPO_EMAIL.cod_gruppo_email) ",
};

inline constexpr CorrelationTable kMailTables[] = {
    kHeader,
    // The ordering is part of the where text, so the re-read comes in the read's order.
    {"CO_CLIFOR_EMAIL", "ORVBGAnag.clsBtCO_CLIFOR_EMAIL", " FROM CO_CLIFOR_EMAIL AS CO_CLIFOR_EMAIL ",
     " WHERE CO_CLIFOR_EMAIL.ind_clifor= ? AND CO_CLIFOR_EMAIL.cod_clifor= ? "
     " ORDER BY CO_CLIFOR_EMAIL.ind_sede DESC, CO_CLIFOR_EMAIL.cdn_sede, CO_CLIFOR_EMAIL.cod_gruppo_email DESC ",
     {{kMailSelect, kMailFrom, {}}}, "ind_clifor cod_clifor prg_riga"},
};

// ---- clsCrCliForBanca ----

inline constexpr CorrelationTable kBankTables[] = {
    {"CO_CLIFOR_BANCHE", "ORVBGAnag.clsBtCO_CLIFOR_BANCHE", " FROM CO_CLIFOR_BANCHE AS CO_CLIFOR_BANCHE ",
     " WHERE CO_CLIFOR_BANCHE.guid_banche= ? ", {{bank_lookup::kSelect, bank_lookup::kFrom, {}}}, "guid_banche"},
};

}  // namespace orv::masterdata::detail_data

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr CorrelationDescriptor kCliForTesti{"clsCrCliForTesti",
                                                    "ORVBGAnag.clsCrCliForTesti",
                                                    "COGSTSCF",
                                                    "ORVVAAnag.clsVcCliForTesti",
                                                    detail_data::kTextTables,
                                                    guid("{6F5E0915-4391-4EF0-B3A8-6D1981CD0985}"),
                                                    guid("{E7714110-374D-4D82-938F-569297C7B9E1}"),
                                                    nullptr,
                                                    detail_data::kTextRecord};

// The class is clsCrCliforDett; the object names itself with an upper-case F.
inline constexpr CorrelationDescriptor kCliforDett{"clsCrCliforDett",
                                                   "ORVBGAnag.clsCrCliForDett",
                                                   "DTGSCLIF|DTGSCLIF_PV",
                                                   "ORVVAAnag.clsVcCliForDett",
                                                   detail_data::kPointOfSaleTables,
                                                   guid("{761E84D2-B2F6-4D24-A0E1-E3BD9DE80925}"),
                                                   guid("{73AEBE9F-753A-425D-B229-FEF9A11C3A38}")};

inline constexpr CorrelationDescriptor kCliforMail{"clsCrCliforMail",
                                                   "ORVBGAnag.clsCrCliforMail",
                                                   "COGSMAIL",
                                                   "ORVVAAnag.clsVcCliforMail",
                                                   detail_data::kMailTables,
                                                   guid("{3969A93C-C6CC-4948-89C9-388B4A7BDA5A}"),
                                                   guid("{9DDBA940-2FCE-4740-9582-72AF7C6C97EC}")};

inline constexpr CorrelationDescriptor kCliForBanca{"clsCrCliForBanca",
                                                    "ORVBGAnag.clsCrCliForBanca",
                                                    "COGSCLIF_BANCA",
                                                    "ORVVAAnag.clsVcCliForBanca",
                                                    detail_data::kBankTables,
                                                    guid("{D1C14146-8CFF-4730-9201-DAB751F4E639}"),
                                                    guid("{A6529878-4B86-4829-A3BC-B65E03C7582E}")};

}  // namespace orv::masterdata
