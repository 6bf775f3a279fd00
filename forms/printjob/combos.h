// The three combo tools of the band "tlbStandard": the execution mode
// ("mnuModoEsecuzione"), single or multiple output ("mnuOutputMultipli") and
// the archive document ("mnuArchivia", the entry's documents of SY_DO_REPORT
// that fit the output mode, the user query's default chosen); the selection
// that matches the run options; and the parameter pages shown or hidden by
// the chosen document's flg_no_tab_par. The sub-item and the query number
// are bound as parameters of the menu database's queries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/forms/tab_control.h"
#include "platform/forms/toolbar.h"

namespace orv::printjob {

inline constexpr const char* kSqlQueryUteDoc =
    "SELECT cod_subvoce_docum, prg_subvoce_docum FROM SY_QUERY_UTEAZI WHERE prg_queryute = ?";
inline constexpr const char* kSqlDocReport =
    "SELECT prg_subvoce, des_docum_report, flg_output_multipli, flg_no_tab_par FROM SY_DO_REPORT "
    "WHERE cod_subvoce = ? ORDER BY prg_subvoce";

// A read of the menu database: SQL text with "?" markers and their values.
using MenuQuery = std::function<Ref<ado::Recordset>(const std::string& sql, const std::vector<Variant>& values)>;

struct ComboState {
    Ref<ado::Recordset> i_rsDocReport, i_rsQueryUteDoc;
};

struct ComboInputs {
    bool backgroundOffered = false;  // the application parameters' background-run test
    bool mirror = false;             // the transaction names a mirror server
    int32_t defaultOutputMultipli = 0;
    bool outputMultipli = false;     // the run options' multiple-output flag
    int32_t codMetaQuery = 0;
    std::string codSubvoce;
    std::string modalitaTestCase;    // the general option "modalita_testcase"
};

void CaricaComboToolbar(forms::Toolbar& toolbar, ComboState& s, const ComboInputs& in, const MenuQuery& query);
void CaricaComboArchivia(forms::Toolbar& toolbar, ComboState& s, int32_t defaultOutputMultipli, bool outputMultipli);
// Selects the entries that match `esecuzione` (a mirror mode without a mirror
// server falls back to its plain mode, which is stored back) and the output
// default; any error leaves the execution-mode combo with no selection.
void AggiornaIndiceComboToolbar(forms::Toolbar& toolbar, int32_t& esecuzione, bool mirror, int32_t defaultOutputMultipli);
// Pages 2 ("Stampa") and 3 ("Selezioni") by the document's flg_no_tab_par,
// from the mask `tabVisibili` (one "1"/"0" per page); then the user's defaults.
void ImpostaTabDocumento(ComboState& s, forms::TabControl& tabs, const std::string& tabVisibili, int32_t documento,
                         const std::function<void()>& impostaDefaultUtente);

}  // namespace orv::printjob
