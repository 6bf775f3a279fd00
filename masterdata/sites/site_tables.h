// The site correlations' data. clsCrSedi: one site (CA_SEDI) and its agent
// row (CO_SEDI_AGE), both read by the three-column site key; the site joined
// to its subject with an inner join, so a site without its subject is not
// read. clsCrSediDiverse: a subject (CA_ANAGRAFICHE) with all its sites,
// each carrying its agent columns and descriptions, and their agent rows, all
// read by the subject code. Each table reads its columns as the catalogue
// holds them; the first Init appends the lookup joins below.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_descriptor.h"

namespace orv::masterdata::site_data {

using namespace orv::framework;

inline constexpr std::string_view kSiteKeys = "cod_anagra_sede ind_sede cdn_sede";

// ---- clsCrSedi ----

inline constexpr std::string_view kSiteSelect[] = {
    ", ", "CA_ANAGRAFICHE.guid_prospect AS guid_prospect_sede, ", "CA_ANAGRAFICHE.des_ragsoc,  CA_NAZIONI.des_naz"};

inline constexpr std::string_view kSiteFrom[] = {
    " ", " INNER JOIN CA_ANAGRAFICHE ON (CA_SEDI.cod_anagra_sede = CA_ANAGRAFICHE.cod_anagra) ",
    " LEFT OUTER JOIN CA_NAZIONI ON (CA_SEDI.cod_naz = CA_NAZIONI.cod_naz) "};

inline constexpr std::string_view kAgentSelect[] = {
    ", ", "CA_AGENTI.des_ragsoc AS des_ragsoc_ag, ", "CO_ZONE.des_zona, CO_SZONE.des_szona, CA_PAGAMT.des_pag "};

inline constexpr std::string_view kAgentFrom[] = {
    " ",
    "LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_AGENTI ON (CO_SEDI_AGE.cod_agente = CA_AGENTI.cod_anagra) ",
    "LEFT OUTER JOIN CO_ZONE ON (CO_ZONE.cod_zona = CO_SEDI_AGE.cod_zona) ",
    "LEFT OUTER JOIN CO_SZONE ON (CO_SEDI_AGE.cod_zona = CO_SZONE.cod_zona AND CO_SEDI_AGE.cod_szona = "
    "CO_SZONE.cod_szona) ",
    "LEFT OUTER JOIN CA_PAGAMT ON (CA_PAGAMT.cod_pag = CO_SEDI_AGE.cod_pag) "};

inline constexpr CorrelationTable kSiteTables[] = {
    {"CA_SEDI", "ORVBGAnag.clsBtCA_SEDI", " FROM CA_SEDI AS CA_SEDI ",
     " WHERE CA_SEDI.cod_anagra_sede= ? AND CA_SEDI.ind_sede= ? AND CA_SEDI.cdn_sede= ? ",
     {{kSiteSelect, kSiteFrom, {}}}, kSiteKeys},
    {"CO_SEDI_AGE", "ORVBGAnag.clsBtCO_SEDI_AGE", " FROM CO_SEDI_AGE AS CO_SEDI_AGE ",
     " WHERE CO_SEDI_AGE.cod_anagra_sede= ? AND CO_SEDI_AGE.ind_sede= ? AND CO_SEDI_AGE.cdn_sede= ? ",
     {{kAgentSelect, kAgentFrom, {}}}, kSiteKeys},
};

// ---- clsCrSediDiverse ----

inline constexpr std::string_view kHeaderSelect[] = {
    ", ", "CA_LOCALITA.des_localita, ", "CA_LOCALITA.cod_cap, ", "CA_LOCALITA.sig_prov, ", "CA_NAZIONI.des_naz "};

inline constexpr std::string_view kHeaderFrom[] = {
    " ", "LEFT OUTER JOIN CA_LOCALITA ON (CA_ANAGRAFICHE.cod_localita_res = CA_LOCALITA.cod_localita) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_ANAGRAFICHE.cod_naz_res = CA_NAZIONI.cod_naz) "};

inline constexpr std::string_view kSitesSelect[] = {
    ", ",
    "CO_SEDI_AGE.cod_agente, CO_SEDI_AGE.cod_zona, CO_SEDI_AGE.cod_szona, CO_SEDI_AGE.cod_pag, ",
    "CA_NAZIONI.des_naz, ",
    "CA_AGENTI.des_ragsoc, ",
    "CO_ZONE.des_zona, CO_SZONE.des_szona, CA_PAGAMT.des_pag, ",
    "CA_ANAGRAFICHE.guid_prospect AS guid_prospect_sede "};

inline constexpr std::string_view kSitesFrom[] = {
    " ",
    "LEFT OUTER JOIN CO_SEDI_AGE ON (CA_SEDI.cdn_sede = CO_SEDI_AGE.cdn_sede AND CA_SEDI.cod_anagra_sede = "
    "CO_SEDI_AGE.cod_anagra_sede AND CA_SEDI.ind_sede = CO_SEDI_AGE.ind_sede) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_SEDI.cod_naz = CA_NAZIONI.cod_naz) ",
    "LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_AGENTI ON (CO_SEDI_AGE.cod_agente = CA_AGENTI.cod_anagra) ",
    "LEFT OUTER JOIN CO_ZONE ON (CO_ZONE.cod_zona = CO_SEDI_AGE.cod_zona) ",
    "LEFT OUTER JOIN CO_SZONE ON (CO_SEDI_AGE.cod_zona = CO_SZONE.cod_zona AND CO_SEDI_AGE.cod_szona = "
    "CO_SZONE.cod_szona) ",
    "LEFT OUTER JOIN CA_PAGAMT ON (CA_PAGAMT.cod_pag = CO_SEDI_AGE.cod_pag) ",
    "LEFT OUTER JOIN CA_ANAGRAFICHE  ON (CA_SEDI.cod_anagra_sede = CA_ANAGRAFICHE.cod_anagra) "};

inline constexpr CorrelationTable kSubjectSitesTables[] = {
    {"CA_ANAGRAFICHE", "ORVBGAnag.clsBtCA_ANAGRAFICHE", " FROM CA_ANAGRAFICHE AS CA_ANAGRAFICHE ",
     " WHERE CA_ANAGRAFICHE.cod_anagra= ? ", {{kHeaderSelect, kHeaderFrom, {}}}, "cod_anagra"},
    {"CA_SEDI", "ORVBGAnag.clsBtCA_SEDI", " FROM CA_SEDI AS CA_SEDI ", " WHERE CA_SEDI.cod_anagra_sede= ? ",
     {{kSitesSelect, kSitesFrom, {}}}, kSiteKeys},
    {"CO_SEDI_AGE", "ORVBGAnag.clsBtCO_SEDI_AGE", " FROM CO_SEDI_AGE AS CO_SEDI_AGE ",
     " WHERE CO_SEDI_AGE.cod_anagra_sede= ? ", {{{}, {}, {}}}, kSiteKeys},
};

// The site's record: the site and its agent row, found by the site's key.
inline constexpr RecordTable kSiteRecord[] = {
    {"CA_SEDI", kSiteKeys, "V C I", kWholeRecord | kFilterKey},
    {"CO_SEDI_AGE", kSiteKeys, "V C I", kWholeRecord | kFilterKey},
};
static_assert(recordMatchesArray(kSiteTables, kSiteRecord));

// The subject with its sites, and the rows that belong to the subject alone
// besides them, as the subject's own delete removes them by its code: its
// history periods, contacts and delegations. The delete of all its sites
// removes the subject row, and these with it.
inline constexpr RecordTable kSubjectSitesRecord[] = {
    {"CA_ANAGRAFICHE", "cod_anagra", "V", kRead},
    {"CA_SEDI", kSiteKeys, "V C I", kRead},
    {"CO_SEDI_AGE", kSiteKeys, "V C I", kRead},
    {"CA_DELEG_INTRA", "cod_anagra data_invio", "V D", kDelete},
    {"CA_CONTATTI", "cod_anagra guid_contatto", "V G", kDelete},
    {"CA_ANAGRAFICHE_STO", "cod_anagra dat_iniz_validita", "V D", kDelete},
};
static_assert(recordMatchesArray(kSubjectSitesTables, kSubjectSitesRecord));

// The site's XML road: the filler and the report label.
inline constexpr XmlRoad kXml{"ORVBGAnag.clsCrSediXML", "Sede: ", "cod_anagra_sede ind_sede cdn_sede"};

}  // namespace orv::masterdata::site_data

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr CorrelationDescriptor kSedi{"clsCrSedi",
                                             "ORVBGAnag.clsCrSedi",
                                             "CAGSSEDIM|CAGSSEDIM_PV",
                                             "ORVVAAnag.clsVcSedi",
                                             site_data::kSiteTables,
                                             guid("{3E6B0D52-8A1F-4C77-9B24-61D5A8C3F0E7}"),
                                             guid("{C04F7A93-5D2E-4B18-8E6C-2A9F17D3B5C1}"),
                                             &site_data::kXml,
                                             site_data::kSiteRecord};

inline constexpr CorrelationDescriptor kSediDiverse{"clsCrSediDiverse",
                                                    "ORVBGAnag.clsCrSediDiverse",
                                                    "CAGSSEDI|CAGSSEDI_PV",
                                                    "ORVVAAnag.clsVcSediDiverse",
                                                    site_data::kSubjectSitesTables,
                                                    guid("{7A19C4E2-3B6D-4F05-A8E1-D52C90B7F3A4}"),
                                                    guid("{E25D8B07-91C3-4A6F-B0D4-8F3E6A21C795}"),
                                                    nullptr,
                                                    site_data::kSubjectSitesRecord};

}  // namespace orv::masterdata
