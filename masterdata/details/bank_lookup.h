// The lookup columns and joins of a customer/supplier bank row: the
// customer/supplier's name and main bank, the bank's, agency's and site's
// descriptions, and a working column for the whole foreign account number.
// The bank-account correlation and the customer/supplier record read their
// CO_CLIFOR_BANCHE rows through the same list.
#pragma once

#include <string_view>

namespace orv::masterdata::bank_lookup {

inline constexpr std::string_view kSelect[] = {
    ", CA_ANAGRAFICHE.des_ragsoc AS des_clifor, ",
    "CO_CLIFOR.cod_banca1, CO_CLIFOR.cod_agenzia1, ",
    "CO_CLIFOR.sig_ccbanc1, CO_CLIFOR.sig_iban1, CO_CLIFOR.sig_bban1 ",
    ", CA_BANCHE.des_banca ",
    ", CA_AGENZIE.des_agenzia, CA_AGENZIE.sig_bic, CA_SEDI.des_sede ",
    ", SY_CAMPICALCOLATI.des_60 as cod_conto_estero ",
};

inline constexpr std::string_view kJoinCliFor =
    " INNER JOIN CO_CLIFOR ON (CO_CLIFOR.cod_clifor = CO_CLIFOR_BANCHE.cod_clifor AND CO_CLIFOR.ind_clifor = "
    "CO_CLIFOR_BANCHE.ind_clifor) ";
inline constexpr std::string_view kJoinAnagrafiche =
    " INNER JOIN CA_ANAGRAFICHE ON (CO_CLIFOR_BANCHE.cod_clifor = CA_ANAGRAFICHE.cod_anagra) ";
inline constexpr std::string_view kJoinAgenzie =
    " LEFT OUTER JOIN CA_AGENZIE ON (CO_CLIFOR_BANCHE.cod_banca = CA_AGENZIE.cod_banca AND CO_CLIFOR_BANCHE.cod_agenzia "
    "= CA_AGENZIE.cod_agenzia) ";
inline constexpr std::string_view kJoinBanche = " LEFT OUTER JOIN CA_BANCHE  ON (CO_CLIFOR_BANCHE.cod_banca = CA_BANCHE.cod_banca) ";
inline constexpr std::string_view kJoinSedi =
    " LEFT OUTER JOIN CA_SEDI  ON (CA_SEDI.cod_anagra_sede = CO_CLIFOR_BANCHE.cod_clifor  AND CA_SEDI.ind_sede= "
    "CO_CLIFOR_BANCHE.ind_sede AND CA_SEDI.cdn_sede= CO_CLIFOR_BANCHE.cdn_sede) ";

inline constexpr std::string_view kFrom[] = {
    kJoinCliFor, kJoinAnagrafiche, kJoinAgenzie, kJoinBanche, kJoinSedi,
    " LEFT OUTER JOIN SY_CAMPICALCOLATI ON (1 = 1) ",
};

// The same columns and joins in the pieces the customer/supplier record
// appends to the texts of its bank rows.
inline constexpr std::string_view kRecordSelect[] = {
    ", CA_ANAGRAFICHE.des_ragsoc AS des_clifor, CO_CLIFOR.cod_banca1, CO_CLIFOR.cod_agenzia1, CO_CLIFOR.sig_ccbanc1, "
    "CO_CLIFOR.sig_iban1, CO_CLIFOR.sig_bban1 ",
    ", CA_BANCHE.des_banca ",
    ", CA_AGENZIE.des_agenzia, CA_AGENZIE.sig_bic, CA_SEDI.des_sede, SY_CAMPICALCOLATI.des_60 as cod_conto_estero ",
};
inline constexpr std::string_view kRecordFrom[] = {
    kJoinCliFor, kJoinAnagrafiche, kJoinAgenzie, kJoinBanche, kJoinSedi,
    " LEFT OUTER JOIN SY_CAMPICALCOLATI  ON (1 = 1) ",
};

}  // namespace orv::masterdata::bank_lookup
