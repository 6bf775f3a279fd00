// The company list of a multi-company run: the "Multi azienda" page's range
// of subject codes, the list the business multi-company object reads for it
// (LeggiAziende), ticking all or none, emptying the grid, and the ticked
// companies handed to a launch. With VAT groups (the income-data transfer)
// the list shows only the rows with flg_sogg_agg 0, and a group head's tick
// is spread to the members that follow it before the selection is taken.
// The selection column flg_flag holds "1" or "0" whoever writes it; the
// list's filter and sort and the grid's walk flag are put back on every way
// out of the selection, an error included.
#pragma once

#include <functional>

#include "platform/ado/recordset.h"
#include "platform/forms/control.h"
#include "suite/grids/grids.h"

namespace orv::printjob {

inline constexpr const char* kFiltroVisibili = "flg_sogg_agg = 0";
inline constexpr const char* kOrdineGruppiIva = "cod_dichiar_iva, flg_sogg_esti";
inline constexpr int32_t kMsgIntervalloAziende = static_cast<int32_t>(0x80041D64);

struct CompanyList {
    // What the form supplies.
    grids::clsGridDettWeb* grid = nullptr;  // cvdetMultiAzi
    forms::Control* cmdSelect = nullptr;
    forms::Control* cmdDeselect = nullptr;
    Variant multiAzi;  // the business multi-company object
    Variant transazione, infoSystem, controlli;  // handed by reference; what comes back is kept
    std::function<void()> controlliToParametri;
    // CaricaWhereParametri, or CaricaWhereGestioni for caller kind "P" (where, order-by).
    std::function<void(Variant& where, Variant& orderBy)> caricaWhere;
    std::function<void(int32_t numero)> messaggio;
    // The income-data transfer's VAT groups: only the VAT return ticked
    // among the declarations, and the VAT return box ticked.
    bool gruppiIva = false;
    std::function<bool()> soloIvaSelezionata, ivaSpuntata;

    Ref<ado::Recordset> aziende;  // the list; empty until the first load

    // Loads the list for the range in the controls bag when `multiAziAttivo`; then ticks every row shown.
    void CaricaListaAziende(bool multiAziAttivo);
    void SelezionaAziende(bool valore);
    // The ticked companies into `selezione`; False without a list with rows.
    // `ricarica`: the "Multi azienda" page is hidden, so the list is loaded (and all ticked) first.
    bool TornaAziendeSelezionate(Variant& selezione, bool ricarica, bool multiAziAttivo);
    void SvuotaGrigliaAnagrafiche();
};

}  // namespace orv::printjob
