// The columns of a new subject made from an incoming record (a CRM prospect's,
// or the records other components hand the customer creation), in copy order:
// the target column and the incoming column it takes; an empty source is the
// text "0". The code comes first, set apart. The first kSubjectFromAnyOrigin
// entries hold for every origin; the rest are those of a company record (an
// e-commerce record carries its nationality and birth data instead).
#pragma once

#include <cstddef>
#include <string_view>

namespace orv::masterdata {

struct IncomingCopy {
    std::string_view to, from;
};

inline constexpr IncomingCopy kSubjectFromIncoming[] = {
    {"des_ragsoc", "des_ragsoc"}, {"cod_cfisc", "cod_cfisc"}, {"cod_piva", "cod_piva"},
    {"des_contatto", "des_contatto"}, {"des_indir_res", "des_indir_res"}, {"cod_localita_res", "cod_localita_res"},
    {"des_localita_res", "des_localita_res"}, {"cod_cap_res", "cod_cap_res"}, {"sig_prov_res", "sig_prov_res"},
    {"cod_naz_res", "cod_naz_res"}, {"sig_tel_res", "sig_tel_res"}, {"sig_tel1_res", "sig_tel1_res"},
    {"sig_tel2_res", "sig_tel2_res"}, {"sig_fax_res", "sig_fax_res"}, {"sig_fax1_res", "sig_fax1_res"},
    {"des_email1", "des_email1"}, {"des_email2", "des_email2"}, {"des_url", "des_url"},
    {"ind_dom_diverso", {}},  // "0": the fiscal domicile is the residence
    {"des_indir_fis", "des_indir_res"}, {"cod_localita_fis", "cod_localita_res"},
    {"des_localita_fis", "des_localita_res"}, {"cod_cap_fis", "cod_cap_res"}, {"sig_prov_fis", "sig_prov_res"},
    {"cod_naz_fis", "cod_naz_res"}, {"sig_tel_fis", "sig_tel_res"}, {"sig_tel1_fis", "sig_tel1_res"},
    {"sig_tel2_fis", "sig_tel2_res"}, {"sig_fax_fis", "sig_fax_res"}, {"sig_fax1_fis", "sig_fax1_res"},
    {"flg_privacy", "flg_privacy"}, {"dat_privacy", "dat_privacy"}, {"cod_privacy_cons", "cod_privacy_cons"},
    {"dat_privacy_cons", "dat_privacy_cons"},
    // A company record's.
    {"cod_naz", "cod_naz_res"},
    {"flg_pers_fis", {}},  // "0": not a natural person
    {"des_note", "des_note"}, {"cod_natgiu", "cod_natgiu"}, {"des_campo_libero1", "des_campo_libero1"},
    {"des_campo_libero2", "des_campo_libero2"}, {"des_campo_libero3", "des_campo_libero3"},
    {"des_campo_libero4", "des_campo_libero4"}, {"des_campo_libero5", "des_campo_libero5"},
    {"des_campo_libero6", "des_campo_libero6"}, {"val_campo_libero7", "val_campo_libero7"},
    {"val_campo_libero8", "val_campo_libero8"}, {"val_campo_libero9", "val_campo_libero9"},
    {"val_campo_libero10", "val_campo_libero10"}, {"val_campo_libero11", "val_campo_libero11"},
    {"dat_campo_libero12", "dat_campo_libero12"}, {"dat_campo_libero13", "dat_campo_libero13"},
    {"des_campo_libero14", "des_campo_libero14"}, {"des_campo_libero15", "des_campo_libero15"},
    {"cod_valuta", "cod_valuta"}, {"cod_lingua", "cod_lingua"}, {"guid_prospect", "guid_prospect"}};

inline constexpr size_t kSubjectFromAnyOrigin = 34;
static_assert(kSubjectFromIncoming[kSubjectFromAnyOrigin - 1].to == "dat_privacy_cons");

}  // namespace orv::masterdata
