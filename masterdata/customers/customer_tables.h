// The customer/supplier correlation's data: its seven tables in recordset-array
// order (CO_CLIFOR, CO_CLIFOR_PIACONT, CO_CLIFOR_SALDI_V, CO_CLIFOR_ESER,
// CO_CLIFOR_PROG, CO_DICH_INT, CO_CLIFOR_BANCHE), each with its table object,
// from and where texts, the lookup columns, joins and orderings the first Init
// appends, and the keys of its re-read; its function codes and validation
// class. Every where text binds ind_clifor, then cod_clifor.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_descriptor.h"
#include "masterdata/details/bank_lookup.h"

namespace orv::masterdata::customer_data {

using namespace orv::framework;

// Holds the constant data a generic correlation needs to read, save, delete and exchange a
// customer or supplier. kTables gathers the select, join and ordering pieces under their tables;
// kRecord gives keys and uses of the same tables plus two without a recordset; kCliFor binds both
// with the XML road into one descriptor. The pieces continue a query text already begun, hence
// their leading commas and blanks. A column added to a select list needs its table in the join
// list that goes with it.
inline constexpr std::string_view kCoCliforSelect[] = {
    ", CO_GRUCLIFOR.des_gruclifor",
    ", CA_AGENTI.des_ragsoc AS des_agente",
    ", CA_VETTORI.des_ragsoc AS des_vettore",
    ", CA_ASPBENI.des_asp_beni",
    ", CA_MEZZOTRASP.des_mezzo_trasp",
    ", CA_PORTO.des_porto",
    ", CO_CATPROVVI.des_catprovvi ",
    ", PZ_LISTINI.des_listino, PZ_LISTINI_CL.des_listino AS des_listino_cl ",
    ", CA_IVA.des_iva ",
    ", ISNULL(CO_PIACONT1.des_piacont_var, CO_PIACONT1.des_piacont) AS des_piacont ",
    ", CA_BANCHE1.des_banca AS des_banca1 ",
    ", CA_AGENZIE1.des_agenzia AS des_agenzia1, CA_AGENZIE1.sig_bic AS sig_bic1 ",
    ", ISNULL(CO_PIACONT_FIN.des_piacont_var, CO_PIACONT_FIN.des_piacont) AS des_piacont_fin ",
    ", CO_ZONE.des_zona ",
    ", CO_SZONE.des_szona ",
    ", CA_QUAL_FOR_ISO.des_qual_for_iso ",
    ", CO_POLCRE.des_polcre ",
    ", CA_PAGAMT.des_pag ",
    ", CA_RI_CAURIT.des_caurit ",
    ", RI_PERC.ind_tipo_perc ",
    ", CA_DESCLIFOR.des_ragsoc, CA_DESCLIFOR.cod_cfisc, CA_DESCLIFOR.cod_cfisc_estero, CA_DESCLIFOR.cod_piva, "
    "CA_DESCLIFOR.des_indir_res ",
    ", CA_DESCLIFOR.cod_cap_res, CA_DESCLIFOR.des_localita_res, CA_DESCLIFOR.sig_prov_res, CA_DESCLIFOR.sig_tel_res ",
    ", CA_DESCLIFOR.sig_fax_res, CA_DESCLIFOR.des_contatto, CA_DESCLIFOR.cod_naz, CA_DESCLIFOR.des_email1 ",
    ", CA_DESCLIFOR.flg_pers_fis , CA_DESCLIFOR.cod_valuta, CA_DESCLIFOR.cod_lingua ",
    ", CA_DESCLIFOR.guid_prospect ",
    ", CA_LINGUA.des_lingua ",
    ", CA_VALUTE.des_valuta ",
    ", CA_NAZIONI.des_naz, CA_NAZIONI.ind_area_naz, CA_NAZIONI_PAGAM.des_naz AS des_naz_pagam ",
    ", SY_CAMPICALCOLATI.des_60 as cod_conto_estero ",
    ", CA_TITOLO.des_titolo, CA_CAU_VALUTARIE.des_cau_val ",
};

// Outer joins keep the master row when a lookup code is blank or unknown; the descriptions are
// then Null. Order counts where a join leans on an earlier one: CO_AGENZIA_AZI comes before
// CO_PIACONT_FIN, and CA_DESCLIFOR before the language, currency and nation joins. CA_ANAGRAFICHE
// is joined three times, so its columns must be named by alias. The condition 1 = 1 pairs the row
// with every row of SY_CAMPICALCOLATI, so more than one row there would repeat the master.
inline constexpr std::string_view kCoCliforFrom[] = {
    " LEFT OUTER JOIN CO_GRUCLIFOR ON (CO_CLIFOR.cod_gruclifor = CO_GRUCLIFOR.cod_gruclifor AND "
    "CO_CLIFOR.ind_gruclifor = CO_GRUCLIFOR.ind_gruclifor) ",
    " LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_AGENTI ON (CO_CLIFOR.cod_agente = CA_AGENTI.cod_anagra) ",
    " LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_VETTORI ON (CO_CLIFOR.cod_vettore = CA_VETTORI.cod_anagra) ",
    " LEFT OUTER JOIN CA_ASPBENI ON (CO_CLIFOR.cod_asp_beni = CA_ASPBENI.cod_asp_beni) ",
    " LEFT OUTER JOIN CA_MEZZOTRASP ON (CO_CLIFOR.cod_mezzo_trasp = CA_MEZZOTRASP.cod_mezzo_trasp) ",
    " LEFT OUTER JOIN CA_PORTO ON (CO_CLIFOR.cod_porto = CA_PORTO.cod_porto) ",
    " LEFT OUTER JOIN CO_CATPROVVI ON (CO_CLIFOR.cod_catprovvi = CO_CATPROVVI.cod_catprovvi) ",
    " LEFT OUTER JOIN PZ_LISTINI ON (CO_CLIFOR.cod_listino = PZ_LISTINI.cod_listino) ",
    " LEFT OUTER JOIN PZ_LISTINI AS PZ_LISTINI_CL ON (CO_CLIFOR.cod_listino_cl = PZ_LISTINI_CL.cod_listino) ",
    " LEFT OUTER JOIN CA_IVA ON (CO_CLIFOR.cod_iva = CA_IVA.cod_iva) ",
    " LEFT OUTER JOIN VW_PIACONT AS CO_PIACONT1 ON (CO_CLIFOR.cod_contropartita = CO_PIACONT1.cod_piacont) ",
    " LEFT OUTER JOIN CA_AGENZIE AS CA_AGENZIE1 ON (CO_CLIFOR.cod_banca1 = CA_AGENZIE1.cod_banca AND "
    "CO_CLIFOR.cod_agenzia1 = CA_AGENZIE1.cod_agenzia) ",
    " LEFT OUTER JOIN CA_BANCHE AS CA_BANCHE1 ON (CO_CLIFOR.cod_banca1 = CA_BANCHE1.cod_banca) ",
    " LEFT OUTER JOIN CO_AGENZIA_AZI ON (CO_CLIFOR.cod_agenzia_azi = CO_AGENZIA_AZI.cod_agenzia_azi) ",
    " LEFT OUTER JOIN VW_PIACONT as CO_PIACONT_FIN ON (CO_AGENZIA_AZI.cod_piacont_fin = CO_PIACONT_FIN.cod_piacont)",
    " LEFT OUTER JOIN CO_ZONE ON (CO_CLIFOR.cod_zona = CO_ZONE.cod_zona) ",
    " LEFT OUTER JOIN CO_SZONE ON (CO_CLIFOR.cod_zona = CO_SZONE.cod_zona AND CO_CLIFOR.cod_szona = CO_SZONE.cod_szona) ",
    " LEFT OUTER JOIN CA_QUAL_FOR_ISO ON (CO_CLIFOR.cod_qual_for_iso = CA_QUAL_FOR_ISO.cod_qual_for_iso) ",
    " LEFT OUTER JOIN CO_POLCRE ON (CO_CLIFOR.cod_polcre = CO_POLCRE.cod_polcre) ",
    " LEFT OUTER JOIN CA_PAGAMT ON (CO_CLIFOR.cod_pag = CA_PAGAMT.cod_pag) ",
    " LEFT OUTER JOIN RI_PERC ON (CO_CLIFOR.cod_clifor = RI_PERC.cod_perc) ",
    " LEFT OUTER JOIN CA_RI_CAURIT ON (CO_CLIFOR.cod_caurit = CA_RI_CAURIT.cod_caurit) ",
    " LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_DESCLIFOR ON (CO_CLIFOR.cod_clifor = CA_DESCLIFOR.cod_anagra) ",
    " LEFT OUTER JOIN CA_LINGUA ON (CA_DESCLIFOR.cod_lingua = CA_LINGUA.cod_lingua) ",
    " LEFT OUTER JOIN CA_VALUTE ON (CA_DESCLIFOR.cod_valuta = CA_VALUTE.cod_valuta) ",
    " LEFT OUTER JOIN CA_NAZIONI ON (CA_DESCLIFOR.cod_naz = CA_NAZIONI.cod_naz) ",
    " LEFT OUTER JOIN CA_NAZIONI AS CA_NAZIONI_PAGAM ON (CO_CLIFOR.cod_naz_pagam = CA_NAZIONI_PAGAM.cod_naz) ",
    " LEFT OUTER JOIN CA_TITOLO AS CA_TITOLO ON (CO_CLIFOR.cod_titolo = CA_TITOLO.cod_titolo) ",
    " LEFT OUTER JOIN CA_CAU_VALUTARIE ON (CO_CLIFOR.cod_cau_val = CA_CAU_VALUTARIE.cod_cau_val) ",
    " LEFT OUTER JOIN SY_CAMPICALCOLATI ON (1 = 1) ",
};

// ISNULL falls back on Null alone: a Null des_piacont_var shows des_piacont, while an empty one
// shows as empty.
inline constexpr std::string_view kPiacontSelect[] = {
    ", ISNULL(CO_PIACONT.des_piacont_var, CO_PIACONT.des_piacont) AS des_piacont ",
};
// The inner join drops an account row whose cod_piacont is not in VW_PIACONT, so the recordset can
// hold fewer rows than the table.
inline constexpr std::string_view kPiacontFrom[] = {
    " INNER JOIN VW_PIACONT AS CO_PIACONT  ON (CO_CLIFOR_PIACONT.cod_piacont = CO_PIACONT.cod_piacont) ",
};

// kExtraSelectItem stands between a bare comma and a piece that opens with one, so what takes its
// place must be a valid select item; an empty text would leave two commas in a row.
inline constexpr std::string_view kSaldiSelect[] = {
    ",  ",
    kExtraSelectItem,
    ", CO_AREE_EXTRA_CONT.des_area ",
    ", CO_ATTIVITA.des_attivita ",
    ", CA_VALUTE.des_valuta ",
    ", CO_ATTIVITA_CONT.ind_stato_eserc_cg ",
};
// The state of the exercise needs activity and exercise together, the activity's description the
// code alone. A balance without a match still shows, with Null in those columns.
inline constexpr std::string_view kSaldiFrom[] = {
    " LEFT OUTER JOIN CO_ATTIVITA_CONT ON (CO_CLIFOR_SALDI_V.cod_attivita_cont = CO_ATTIVITA_CONT.cod_attivita_cont "
    "AND CO_CLIFOR_SALDI_V.num_esercizio = CO_ATTIVITA_CONT.num_esercizio) ",
    " LEFT OUTER JOIN CO_AREE_EXTRA_CONT ON (CO_CLIFOR_SALDI_V.cod_area = CO_AREE_EXTRA_CONT.cod_area) ",
    " LEFT OUTER JOIN CO_ATTIVITA ON (CO_CLIFOR_SALDI_V.cod_attivita_cont = CO_ATTIVITA.cod_attivita) ",
    " LEFT OUTER JOIN CA_VALUTE ON (CO_CLIFOR_SALDI_V.cod_valuta = CA_VALUTE.cod_valuta) ",
};
// Goes after the table's where text, which has no ordering of its own. The latest exercise comes
// first: the activities of 2024, then those of 2023.
inline constexpr std::string_view kSaldiWhere[] = {
    " ORDER BY CO_CLIFOR_SALDI_V.num_esercizio DESC,CO_CLIFOR_SALDI_V.cod_attivita_cont ASC ",
};

// The database adds the totals: val_fatturato 1000 and val_fatturato_nopn 200 give
// val_fatturato_tot 1200, and a Null on either side makes the total Null. The value columns carry
// no table name, so no joined table may have a column of the same name.
inline constexpr std::string_view kEserSelect[] = {
    ",  ",
    kExtraSelectItem,
    ", CO_ATTIVITA.des_attivita, val_fatturato + val_fatturato_nopn AS val_fatturato_tot, "
    "val_ricavo + val_imponib_nopn as val_imponib_tot ",
};
// A turnover row is read only when its activity and exercise stand in CO_ATTIVITA_CONT and its
// activity in CO_ATTIVITA; other rows stay in the table unseen.
inline constexpr std::string_view kEserFrom[] = {
    " INNER JOIN CO_ATTIVITA_CONT  ON (CO_CLIFOR_ESER.cod_attivita_cont = CO_ATTIVITA_CONT.cod_attivita_cont AND "
    "CO_CLIFOR_ESER.num_esercizio = CO_ATTIVITA_CONT.num_esercizio) ",
    " INNER JOIN CO_ATTIVITA  ON (CO_CLIFOR_ESER.cod_attivita_cont = CO_ATTIVITA.cod_attivita) ",
};
// The year comes before the month, so in an exercise running from July to June December stays
// ahead of the following January.
inline constexpr std::string_view kEserWhere[] = {
    " ORDER BY CO_CLIFOR_ESER.cod_attivita_cont, CO_CLIFOR_ESER.num_esercizio, CO_CLIFOR_ESER.num_anno, "
    "CO_CLIFOR_ESER.num_mese",
};

// Null for a declaration without a row in CO_DICH_INT_PROG, as the join is an outer one.
inline constexpr std::string_view kDichSelect[] = {
    ", CO_DICH_INT_PROG.val_plafond_utiliz ",
};
// prg_riga alone links the two tables; several progress rows with one prg_riga would repeat the
// declaration.
inline constexpr std::string_view kDichFrom[] = {
    " LEFT OUTER JOIN CO_DICH_INT_PROG ON (CO_DICH_INT_PROG.prg_riga = CO_DICH_INT.prg_riga) ",
};

// Recordset-array positions.
inline constexpr size_t kMaster = 0, kPiacont = 1, kSaldi = 2, kEser = 3, kProg = 4, kDich = 5, kBanche = 6;

// The order is the one kMaster to kBanche number, so moving a table here means changing its
// constant too. The two question marks of a where text take, for example, "C" and "000123". The
// bank table has its ORDER BY inside the where text, so a further condition cannot simply be added
// at its end; its ordering piece is empty for the same reason. CO_CLIFOR_PROG has no pieces and is
// read without lookups.
inline constexpr CorrelationTable kTables[] = {
    {"CO_CLIFOR", "ORVBGAnag.clsBtCO_CLIFOR", " FROM CO_CLIFOR AS CO_CLIFOR ",
     " WHERE CO_CLIFOR.ind_clifor= ? AND CO_CLIFOR.cod_clifor= ? ", {{kCoCliforSelect, kCoCliforFrom, {}}},
     "ind_clifor cod_clifor"},
    {"CO_CLIFOR_PIACONT", "ORVBGAnag.clsBtCO_CLIFOR_PIACONT", " FROM CO_CLIFOR_PIACONT AS CO_CLIFOR_PIACONT ",
     " WHERE CO_CLIFOR_PIACONT.ind_clifor= ? AND CO_CLIFOR_PIACONT.cod_clifor= ? ", {{kPiacontSelect, kPiacontFrom, {}}},
     "ind_clifor cod_clifor cod_piacont"},
    {"CO_CLIFOR_SALDI_V", "ORVBGAnag.clsBtCO_CLIFOR_SALDI_V", " FROM CO_CLIFOR_SALDI_V AS CO_CLIFOR_SALDI_V ",
     " WHERE CO_CLIFOR_SALDI_V.ind_clifor= ? AND CO_CLIFOR_SALDI_V.cod_clifor= ? ",
     {{kSaldiSelect, kSaldiFrom, kSaldiWhere}},
     "ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta"},
    {"CO_CLIFOR_ESER", "ORVBGAnag.clsBtCO_CLIFOR_ESER", " FROM CO_CLIFOR_ESER AS CO_CLIFOR_ESER ",
     " WHERE CO_CLIFOR_ESER.ind_clifor= ? AND CO_CLIFOR_ESER.cod_clifor= ? ", {{kEserSelect, kEserFrom, kEserWhere}},
     "ind_clifor cod_clifor cod_attivita_cont num_esercizio num_anno num_mese"},
    {"CO_CLIFOR_PROG", "ORVBGAnag.clsBtCO_CLIFOR_PROG", " FROM CO_CLIFOR_PROG AS CO_CLIFOR_PROG ",
     " WHERE CO_CLIFOR_PROG.ind_clifor= ? AND CO_CLIFOR_PROG.cod_clifor= ? ", {}, "ind_clifor cod_clifor"},
    {"CO_DICH_INT", "ORVBGAnag.clsBtCO_DICH_INT", " FROM CO_DICH_INT AS CO_DICH_INT ",
     " WHERE CO_DICH_INT.ind_clifor= ? AND CO_DICH_INT.cod_clifor= ? ", {{kDichSelect, kDichFrom, {}}},
     "ind_clifor cod_clifor ind_periodo num_anno prg_riga"},
    // The bank rows are re-read with the master's key (customer.cpp).
    {"CO_CLIFOR_BANCHE", "ORVBGAnag.clsBtCO_CLIFOR_BANCHE", " FROM CO_CLIFOR_BANCHE AS CO_CLIFOR_BANCHE ",
     " WHERE CO_CLIFOR_BANCHE.ind_clifor= ? AND CO_CLIFOR_BANCHE.cod_clifor= ? ORDER BY CO_CLIFOR_BANCHE.cod_tipo_pag ",
     {{bank_lookup::kRecordSelect, bank_lookup::kRecordFrom, {}}}, "ind_clifor cod_clifor"},
};

// The record: the master and its six detail tables, and the rows kept by the
// e-mail and point-of-sale correlations, which hold the customer's or
// supplier's key and belong to it alone. Every detail row is found by its
// key: the filter keys the correlation answers, else the catalogue's
// identity of the row. The delete removes, by the master's key, what the
// recordsets did not hold (rows a read can leave out, as its inner joins do).
inline constexpr RecordTable kRecord[] = {
    {"CO_CLIFOR", "ind_clifor cod_clifor", "C V", kWholeRecord | kFilterKey},
    {"CO_CLIFOR_PIACONT", "ind_clifor cod_clifor cod_piacont", "C V V", kWholeRecord | kFilterKey},
    {"CO_CLIFOR_SALDI_V", "ind_clifor cod_clifor cod_piacont cod_attivita_cont num_esercizio cod_area cod_valuta",
     "C V V V I V V", kWholeRecord | kFilterKey},
    {"CO_CLIFOR_ESER", "ind_clifor cod_clifor cod_attivita_cont num_esercizio num_anno num_mese", "C V V I I I",
     kWholeRecord | kFilterKey},
    {"CO_CLIFOR_PROG", "ind_clifor cod_clifor", "C V", kWholeRecord | kFilterKey},
    {"CO_DICH_INT", "ind_clifor cod_clifor ind_periodo num_anno prg_riga", "C V C I I", kWholeRecord},
    // The bank rows keep their own keys, the main bank's among them.
    {"CO_CLIFOR_BANCHE", "guid_banche", "G", kWholeRecord},
    {"DT_CLIFOR_CORR", "ind_clifor cod_clifor cod_punto_vendita", "C V V", kExport | kImport | kDelete},
    {"CO_CLIFOR_EMAIL", "ind_clifor cod_clifor prg_riga", "C V I", kExport | kImport | kDelete},
};
// Ties the two lists at build time: a table added to or moved in kTables needs the same change in
// kRecord. The last two entries of kRecord have no recordset and so no counterpart in kTables.
static_assert(recordMatchesArray(kTables, kRecord));

// The XML road: the filler and the report label.
inline constexpr XmlRoad kXml{"ORVBGAnag.clsCrCliForXML", "Cliente/Fornitore: ", "cod_clifor"};

}  // namespace orv::masterdata::customer_data

namespace orv::masterdata {

using namespace orv::framework;

// Members are given by position, so their order must follow CorrelationDescriptor; the two guids
// have the same type, and swapping them would still compile. The function codes are one text
// parted by bars. The tables, record and XML road it refers to have static storage and so live as
// long as the descriptor.
inline constexpr CorrelationDescriptor kCliFor{
    "clsCrCliFor",
    "ORVBGAnag.clsCrCliFor",
    "COGSCLIE|COGSCLIE_PV|COGSCLIF|COGSCLIF_FISC|COGSFORN|PCGSCLIF|SOGSCLIFOR|Z_COGSCLIF|Z_FORNITORI|Z_VW_CLIFOR_INTRA",
    "ORVVAAnag.clsVcCliFor",
    customer_data::kTables,
    guid("{8122C2A6-AED6-4C23-9059-767E4831151D}"),
    guid("{A40E6F99-E6C1-4BA3-B4B7-34BF4A5AFF50}"),
    &customer_data::kXml,
    customer_data::kRecord};

}  // namespace orv::masterdata
