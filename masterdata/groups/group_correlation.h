// clsCrGruCliFor: a customer/supplier group (CO_GRUCLIFOR) with its accounts
// (CO_GRUCLIFOR_PDC), both read by the group's kind and code; the first Init
// joins the group's fourteen lookup descriptions and each account's. The frame
// of groups_frame.h with the group's own steps: the detail-key copy gives
// accounts without a group code or kind the group's, and while the company has
// the module "COGES" the accounting module's customer/supplier class follows
// the group inside the transaction, after its writes and before its delete.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_object.h"
#include "masterdata/groups/groups_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace group_data {

inline constexpr std::string_view kGroupSelect[] = {
    ", CA_AGENTI.des_ragsoc AS des_agente",
    ", CA_VETTORI.des_ragsoc AS des_vettore",
    ", CA_ASPBENI.des_asp_beni",
    ", CA_MEZZOTRASP.des_mezzo_trasp",
    ", CA_PORTO.des_porto",
    ", CO_CATPROVVI.des_catprovvi ",
    ", PZ_LISTINI.des_listino ",
    ", CA_IVA.des_iva ",
    ", ISNULL(CO_CONTROPARTI.des_piacont_var, CO_CONTROPARTI.des_piacont) AS des_controparti",
    ", ISNULL(CO_PIACONT.des_piacont_var, CO_PIACONT.des_piacont) AS des_piacont ",
    ", ISNULL(CO_PIACONT_FIN.des_piacont_var, CO_PIACONT_FIN.des_piacont) AS des_piacont_fin ",
    ", CO_ZONE.des_zona ",
    ", CO_SZONE.des_szona ",
    ", CA_PAGAMT.des_pag ",
};
inline constexpr std::string_view kGroupFrom[] = {
    " LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_AGENTI ON (CO_GRUCLIFOR.cod_agente = CA_AGENTI.cod_anagra) ",
    " LEFT OUTER JOIN CA_ANAGRAFICHE AS CA_VETTORI ON (CO_GRUCLIFOR.cod_vettore = CA_VETTORI.cod_anagra) ",
    " LEFT OUTER JOIN CA_ASPBENI ON (CO_GRUCLIFOR.cod_asp_beni = CA_ASPBENI.cod_asp_beni) ",
    " LEFT OUTER JOIN CA_MEZZOTRASP ON (CO_GRUCLIFOR.cod_mezzo_trasp = CA_MEZZOTRASP.cod_mezzo_trasp) ",
    " LEFT OUTER JOIN CA_PORTO ON (CO_GRUCLIFOR.cod_porto = CA_PORTO.cod_porto) ",
    " LEFT OUTER JOIN CO_CATPROVVI ON (CO_GRUCLIFOR.cod_catprovvi = CO_CATPROVVI.cod_catprovvi) ",
    " LEFT OUTER JOIN PZ_LISTINI ON (CO_GRUCLIFOR.cod_listino = PZ_LISTINI.cod_listino) ",
    " LEFT OUTER JOIN CA_IVA ON (CO_GRUCLIFOR.cod_iva = CA_IVA.cod_iva) ",
    " LEFT OUTER JOIN VW_PIACONT AS CO_CONTROPARTI ON (CO_GRUCLIFOR.cod_contropartita = CO_CONTROPARTI.cod_piacont) ",
    " LEFT OUTER JOIN VW_PIACONT as CO_PIACONT  ON (CO_GRUCLIFOR.cod_sottoconto = CO_PIACONT.cod_piacont) ",
    " LEFT OUTER JOIN CO_AGENZIA_AZI ON (CO_GRUCLIFOR.cod_agenzia_azi = CO_AGENZIA_AZI.cod_agenzia_azi) ",
    " LEFT OUTER JOIN VW_PIACONT as CO_PIACONT_FIN ON (CO_AGENZIA_AZI.cod_piacont_fin = CO_PIACONT_FIN.cod_piacont)",
    " LEFT OUTER JOIN CO_ZONE ON (CO_GRUCLIFOR.cod_zona = CO_ZONE.cod_zona) ",
    " LEFT OUTER JOIN CO_SZONE ON (CO_GRUCLIFOR.cod_zona = CO_SZONE.cod_zona AND CO_GRUCLIFOR.cod_szona = "
    "CO_SZONE.cod_szona) ",
    " LEFT OUTER JOIN CA_PAGAMT ON (CO_GRUCLIFOR.cod_pag = CA_PAGAMT.cod_pag) ",
};
inline constexpr std::string_view kAccountSelect[] = {", ", "CO_PIACONT.des_piacont "};
inline constexpr std::string_view kAccountFrom[] = {
    " ", "LEFT JOIN CO_PIACONT ON (CO_GRUCLIFOR_PDC.cod_piacont = CO_PIACONT.cod_piacont) "};

inline constexpr CorrelationTable kTables[] = {
    {"CO_GRUCLIFOR", "ORVBGAnag.clsBtCO_GRUCLIFOR", " FROM CO_GRUCLIFOR AS CO_GRUCLIFOR ",
     " WHERE CO_GRUCLIFOR.ind_gruclifor= ? AND CO_GRUCLIFOR.cod_gruclifor= ? ", {{kGroupSelect, kGroupFrom, {}}},
     "ind_gruclifor cod_gruclifor"},
    {"CO_GRUCLIFOR_PDC", "ORVBGAnag.clsBtCO_GRUCLIFOR_PDC", " FROM CO_GRUCLIFOR_PDC AS CO_GRUCLIFOR_PDC ",
     " WHERE CO_GRUCLIFOR_PDC.ind_gruclifor= ? AND CO_GRUCLIFOR_PDC.cod_gruclifor= ? ",
     {{kAccountSelect, kAccountFrom, {}}}, "ind_gruclifor cod_gruclifor cod_piacont"},
};

inline constexpr std::string_view kDetailKeys[] = {"cod_gruclifor", "ind_gruclifor"};

}  // namespace group_data

inline constexpr CorrelationDescriptor kGruCliFor{"clsCrGruCliFor",
                                                  "ORVBGAnag.clsCrGruCliFor",
                                                  "COGSGRCF",
                                                  "ORVVAAnag.clsVcGruCliFor",
                                                  group_data::kTables,
                                                  guid("{938BBE25-FC18-48F5-855B-474D08AEA0B7}"),
                                                  guid("{7F6687A3-5901-4D8E-BC1C-8698D4C60B26}")};

class GroupFrame : public GroupsFrame {
public:
    explicit GroupFrame(const CorrelationDescriptor& d) : GroupsFrame(d, group_data::kDetailKeys) {}

    // OggettoCOGES: the accounting module's object, made on first use and kept for the object's life.
    Variant oggettoCOGES();

protected:
    void writeTables(SaveState& s) override;
    bool alignBeforeDelete(Variant& tr, const Variant& info, Variant& copies, Variant& errori,
                           Variant& warning) override;

private:
    // The accounting module's operation `op` on the group of `group`'s current
    // row; true when the module is active and was called.
    bool allinea(const char* op, Variant& tr, const Variant& info, const Ref<ado::Recordset>& group, Variant& errori,
                 Variant& warning);

    Variant coges_;
};

using clsCrGruCliFor = Correlation<kGruCliFor, GroupFrame>;

}  // namespace orv::masterdata
