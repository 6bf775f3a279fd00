// The subject correlation's data: its four tables in recordset-array order
// (CA_ANAGRAFICHE, CA_ANAGRAFICHE_STO, CA_CONTATTI, CA_DELEG_INTRA), each with
// its table object, from and where texts, the lookup joins and orderings the
// first Init appends, and the keys of its re-read; its function codes and
// validation class. Each table reads its columns as the catalogue holds them.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_descriptor.h"

namespace orv::masterdata::subject_data {

using namespace orv::framework;

// Starts with a comma because it follows the table's own columns, and the last piece has none
// because FROM comes next. CA_NAZIONI is read five times: the plain name goes with `cod_naz`, and
// aliases 1 to 4 with the fiscal, birth, residence and `rl` country codes. An alias used here must
// be joined under the same number in the list below.
inline constexpr std::string_view kCaAnagraficheSelect[] = {
    ",CA_NAZIONI.des_naz, CA_NAZIONI.sig_iso, ",
    "CA_NAZIONI.num_carat_piva, CA_NAZIONI.ind_area_naz, ",
    "CA_NAZIONI_1.des_naz as des_naz_fis,  CA_NAZIONI_2.des_naz as des_naz_nasc,  ",
    "CA_NAZIONI_3.des_naz as des_naz_res, CA_NAZIONI_3.cod_lingua as cod_lingua_res,",
    "CA_NAZIONI_3.cod_valuta as cod_valuta_res, CA_NAZIONI_4.des_naz as des_naz_rl, CA_NAZIONI_4.sig_iso as sig_iso_rl, CA_VALUTE.des_valuta, CA_LINGUA.des_lingua, ",
    "CA_PRIVACY_CONS.des_privacy_cons, CA_ATTIVITA_ISTAT.des_att_istat, CA_SORGENTI.des_sorgente, ",
    "CA_NATGIU.des_natgiu, CA_ATECOFIN.des_atecofin , CA_ATECO2008.des_ateco2008 ",};

// Outer joins keep the subject in the result when a code is empty or has no lookup row; its
// description is then Null. An inner join would make such a subject look missing.
inline constexpr std::string_view kCaAnagraficheFrom[] = {
    " LEFT OUTER JOIN CA_LINGUA ON (CA_ANAGRAFICHE.cod_lingua = CA_LINGUA.cod_lingua) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_ANAGRAFICHE.cod_naz = CA_NAZIONI.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_1 ON (CA_ANAGRAFICHE.cod_naz_fis = CA_NAZIONI_1.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_2 ON (CA_ANAGRAFICHE.cod_naz_nasc = CA_NAZIONI_2.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_3 ON (CA_ANAGRAFICHE.cod_naz_res = CA_NAZIONI_3.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_4 ON (CA_ANAGRAFICHE.cod_naz_rl = CA_NAZIONI_4.cod_naz) ",
    "LEFT OUTER JOIN CA_VALUTE ON (CA_ANAGRAFICHE.cod_valuta = CA_VALUTE.cod_valuta) ",
    "LEFT OUTER JOIN CA_PRIVACY_CONS ON (CA_ANAGRAFICHE.cod_privacy_cons = CA_PRIVACY_CONS.cod_privacy_cons) ",
    "LEFT OUTER JOIN CA_ATTIVITA_ISTAT ON (CA_ANAGRAFICHE.cod_att_istat = CA_ATTIVITA_ISTAT.cod_att_istat) ",
    "LEFT OUTER JOIN CA_SORGENTI ON (CA_ANAGRAFICHE.cod_sorgente = CA_SORGENTI.cod_sorgente) ",
    "LEFT OUTER JOIN CA_NATGIU ON (CA_ANAGRAFICHE.cod_natgiu = CA_NATGIU.cod_natgiu) ",
    "LEFT OUTER JOIN CA_ATECOFIN ON (CA_ANAGRAFICHE.cod_atecofin = CA_ATECOFIN.cod_atecofin) ",
    "LEFT OUTER JOIN CA_ATECO2008 ON (CA_ANAGRAFICHE.cod_ateco2008 = CA_ATECO2008.cod_ateco2008) ",};

// A shorter set than the subject's: the activity, source, legal form and ATECO descriptions are
// not read for history periods. The pieces are joined as they stand, so each one but the last ends
// with a comma.
inline constexpr std::string_view kCaAnagraficheStoSelect[] = {
    ",CA_NAZIONI.des_naz,",
    "CA_NAZIONI_1.des_naz as des_naz_fis,  CA_NAZIONI_2.des_naz as des_naz_nasc,  ",
    "CA_NAZIONI_3.des_naz as des_naz_res,",
    "CA_NAZIONI_4.des_naz as des_naz_rl, CA_NAZIONI_4.sig_iso as sig_iso_rl, ",
    "CA_VALUTE.des_valuta, CA_LINGUA.des_lingua, ",
    "CA_PRIVACY_CONS.des_privacy_cons ",};

// The alias numbers match those of the subject's joins, but every condition starts from
// CA_ANAGRAFICHE_STO, so each period shows the descriptions of its own codes.
inline constexpr std::string_view kCaAnagraficheStoFrom[] = {
    " LEFT OUTER JOIN CA_LINGUA ON (CA_ANAGRAFICHE_STO.cod_lingua = CA_LINGUA.cod_lingua) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_ANAGRAFICHE_STO.cod_naz = CA_NAZIONI.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_1 ON (CA_ANAGRAFICHE_STO.cod_naz_fis = CA_NAZIONI_1.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_2 ON (CA_ANAGRAFICHE_STO.cod_naz_nasc = CA_NAZIONI_2.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_3 ON (CA_ANAGRAFICHE_STO.cod_naz_res = CA_NAZIONI_3.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_4 ON (CA_ANAGRAFICHE_STO.cod_naz_rl = CA_NAZIONI_4.cod_naz) ",
    "LEFT OUTER JOIN CA_VALUTE ON (CA_ANAGRAFICHE_STO.cod_valuta = CA_VALUTE.cod_valuta) ",
    "LEFT OUTER JOIN CA_PRIVACY_CONS ON (CA_ANAGRAFICHE_STO.cod_privacy_cons = CA_PRIVACY_CONS.cod_privacy_cons) ",};

// The period that ends last comes first: an open one ending 31/12/3000 stands before one closed on
// 31/12/2020. The leading space separates the text from the where condition it follows.
inline constexpr std::string_view kCaAnagraficheStoWhere[] = {
    " ORDER BY dat_fine_validita DESC",};

// Here each piece brings its own leading comma, so one can be added or removed without touching
// its neighbours. `des_ragsoc` is the name of the subject that owns the contact's site, not of the
// subject being read.
inline constexpr std::string_view kCaContattiSelect[] = {
    ", CA_QUALIFICHE.des_qualifica ",
    ", CA_CRM_REPARTI.des_reparto_crm ",
    ", CA_ANAGRAFICHE.des_ragsoc ",
    ", CA_SEDI.des_sede ",
    ", CA_NAZIONI.des_naz as des_naz ",
    ", CA_NAZIONI_RES.des_naz as des_naz_res ",
    ", CA_NAZIONI_NAS.des_naz as des_naz_nasc ",
    ", CA_PRIVACY_CONS.des_privacy_cons ",};

// The first piece has no leading space and relies on the one that ends the table's from text.
// CA_ANAGRAFICHE is joined on `cod_anagra_sede`, the column the creation from a prospect rewrites,
// so a moved contact then shows the new subject's name. A site is matched by all three of its
// columns; fewer could return a contact more than once.
inline constexpr std::string_view kCaContattiFrom[] = {
    "LEFT OUTER JOIN CA_QUALIFICHE ON (CA_CONTATTI.cod_qualifica = CA_QUALIFICHE.cod_qualifica) ",
    "LEFT OUTER JOIN CA_CRM_REPARTI ON (CA_CONTATTI.cod_reparto_crm = CA_CRM_REPARTI.cod_reparto_crm) ",
    "LEFT OUTER JOIN CA_ANAGRAFICHE ON (CA_CONTATTI.cod_anagra_sede = CA_ANAGRAFICHE.cod_anagra) ",
    "LEFT OUTER JOIN CA_SEDI ON (CA_CONTATTI.cdn_sede = CA_SEDI.cdn_sede AND CA_CONTATTI.cod_anagra_sede = CA_SEDI.cod_anagra_sede AND CA_CONTATTI.ind_sede = CA_SEDI.ind_sede) ",
    "LEFT OUTER JOIN CA_NAZIONI ON (CA_NAZIONI.cod_naz = CA_CONTATTI.cod_naz) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_RES ON (CA_NAZIONI_RES.cod_naz = CA_CONTATTI.cod_naz_res) ",
    "LEFT OUTER JOIN CA_NAZIONI CA_NAZIONI_NAS ON (CA_NAZIONI_NAS.cod_naz = CA_CONTATTI.cod_naz_nasc) ",
    "LEFT OUTER JOIN CA_PRIVACY_CONS ON (CA_PRIVACY_CONS.cod_privacy_cons = CA_CONTATTI.cod_privacy_cons) ",};

// By surname, then first name; both columns carry the table name because the joined tables share
// the statement.
inline constexpr std::string_view kCaContattiWhere[] = {
    " ORDER BY CA_CONTATTI.des_cogn, CA_CONTATTI.des_nome ",};

// Newest sending date first. Delegations have no lookup joins, so this ordering is the one text
// added for them.
inline constexpr std::string_view kCaDelegIntraWhere[] = {
    " ORDER BY CA_DELEG_INTRA.data_invio DESC ",};

// The position in this list is the recordset's index: 0 is the subject row used by the save steps
// and hand-overs, 1 the history, 2 the contacts, 3 the delegations. The XML filler's elements use
// the same numbers, so a reordering must be made there too. Each where text has one parameter, the
// subject's code, and the last entry names the columns of the re-read.
inline constexpr CorrelationTable kTables[] = {
    {"CA_ANAGRAFICHE", "ORVBGAnag.clsBtCA_ANAGRAFICHE", " FROM CA_ANAGRAFICHE AS CA_ANAGRAFICHE ",
     " WHERE CA_ANAGRAFICHE.cod_anagra= ? ", {{kCaAnagraficheSelect, kCaAnagraficheFrom, {}}}, "cod_anagra"},
    {"CA_ANAGRAFICHE_STO", "ORVBGAnag.clsBtCA_ANAGRAFICHE_STO", " FROM CA_ANAGRAFICHE_STO AS CA_ANAGRAFICHE_STO ",
     " WHERE CA_ANAGRAFICHE_STO.cod_anagra= ? ",
     {{kCaAnagraficheStoSelect, kCaAnagraficheStoFrom, kCaAnagraficheStoWhere}}, "cod_anagra dat_iniz_validita"},
    {"CA_CONTATTI", "ORVBGCrm.clsBtCA_CONTATTI", " FROM CA_CONTATTI AS CA_CONTATTI ",
     " WHERE CA_CONTATTI.cod_anagra = ? ", {{kCaContattiSelect, kCaContattiFrom, kCaContattiWhere}}, "cod_anagra"},
    {"CA_DELEG_INTRA", "ORVBGAnag.clsBtCA_DELEG_INTRA", " FROM CA_DELEG_INTRA AS CA_DELEG_INTRA ",
     " WHERE CA_DELEG_INTRA.cod_anagra= ? ", {{{}, {}, kCaDelegIntraWhere}}, "cod_anagra data_invio"},
};

// The record: the subject, its history periods, contacts and delegations,
// each found by its key.
inline constexpr RecordTable kRecord[] = {
    {"CA_ANAGRAFICHE", "cod_anagra", "V", kWholeRecord | kFilterKey},
    {"CA_ANAGRAFICHE_STO", "cod_anagra dat_iniz_validita", "V D", kWholeRecord | kFilterKey},
    {"CA_CONTATTI", "cod_anagra guid_contatto", "V G", kWholeRecord | kFilterKey},
    {"CA_DELEG_INTRA", "cod_anagra data_invio", "V D", kWholeRecord},
};
// Checked while compiling, so a table added or moved in one of the two lists has to be changed in
// the other as well.
static_assert(recordMatchesArray(kTables, kRecord));

// The XML road: the filler and the report label.
inline constexpr XmlRoad kXml{"ORVBGAnag.clsCrAnagraficheXML", "Anagrafica comune: ", "cod_anagra"};

}  // namespace orv::masterdata::subject_data

namespace orv::masterdata {

using namespace orv::framework;

// Given as template argument to the correlation class, so it must stay a compile-time constant.
// The second text is the name under which the creation from a prospect makes its second instance,
// and the XML filler names it as its owner; a rename has to reach all three places.
inline constexpr CorrelationDescriptor kAnagrafiche{
    "clsCrAnagrafiche",
    "ORVBGAnag.clsCrAnagrafiche",
    "CAGSANAG|CAGSANAGTESMO|Z_ANAG_NO_FORN",
    "ORVVAAnag.clsVcAnagrafiche",
    subject_data::kTables,
    guid("{1973DC03-2836-4928-BFCD-4BD82A30FE4E}"),
    guid("{9ED6E5B4-A540-4D1D-8795-A86D36EA011E}"),
    &subject_data::kXml,
    subject_data::kRecord};

}  // namespace orv::masterdata
