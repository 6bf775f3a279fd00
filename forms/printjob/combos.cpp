/*
 * Fills the toolbar's combo tools, matches their selection to the run options and switches the
 * parameter pages. CaricaComboToolbar stores the two recordsets it reads in ComboState, and
 * CaricaComboArchivia and ImpostaTabDocumento work from them without querying again; until they
 * are loaded, both act as if there were no document list. The execution-mode combo and
 * AggiornaIndiceComboToolbar are tied by position alone, so the order in which entries are added
 * must match the positions in the kModes table.
 */
#include "forms/printjob/combos.h"
#include "forms/printjob/toolbar_state.h"

#include "forms/printjob/wrapper_ops.h"
#include "platform/com/vb.h"

namespace orv::printjob {
namespace {

void add(forms::Tool& t, const std::string& text, int32_t itemData = 0) { t.list.push_back({text, itemData}); }

// Guards field reads, which need a current row: a null, empty or run-out recordset gives false.
bool onRow(const Ref<ado::Recordset>& rs) { return rs && rs->RecordCount() > 0 && !rs->Bof() && !rs->Eof(); }

}  // namespace

void CaricaComboToolbar(forms::Toolbar& toolbar, ComboState& s, const ComboInputs& in, const MenuQuery& query) {
    forms::Tool& modo = toolbar.tool(kBandStandard, "mnuModoEsecuzione");
    modo.list.clear();
    modo.listIndex = -1;
    modo.visible = in.backgroundOffered;
    // Added even when the combo is hidden, so position 0 exists for AggiornaIndiceComboToolbar to
    // select.
    add(modo, "Immediata");
    if (in.backgroundOffered) {
        add(modo, "Differita");
        add(modo, "Pianificata");
        if (in.mirror) {
            add(modo, "Differita/Mirror");
            add(modo, "Pianificata/Mirror");
        }
    }
    forms::Tool& output = toolbar.tool(kBandStandard, "mnuOutputMultipli");
    // 0 means there is no choice to offer, so the tool is hidden and its old list left alone; 1
    // and 2 later select the first and second entry.
    if (in.defaultOutputMultipli == 0) {
        output.visible = false;
    } else {
        output.list.clear();
        output.listIndex = -1;
        output.visible = true;
        add(output, "Output Singolo");
        add(output, "Output Multipli");
    }
    // Both reads must come before CaricaComboArchivia, which takes the documents and the user's
    // default from the state.
    s.i_rsQueryUteDoc = query(kSqlQueryUteDoc, {Variant(in.codMetaQuery)});
    s.i_rsDocReport = query(kSqlDocReport, {Variant(in.codSubvoce)});
    CaricaComboArchivia(toolbar, s, in.defaultOutputMultipli, in.outputMultipli);
    // Outside the test-case mode the test-case menu goes, its commands with it; "Ripristina
    // selezione", in the same band, stays.
    if (in.modalitaTestCase != "1")
        for (const char* t : {"TestCase", "mnuTCApri", "mnuTCSalva", "mnuTCSalvaConNome", "mnuTCElimina"})
            toolbar.tool("mnbMain", t).visible = false;
}

void CaricaComboArchivia(forms::Toolbar& toolbar, ComboState& s, int32_t defaultOutputMultipli, bool outputMultipli) {
    forms::Tool& archivia = toolbar.tool(kBandStandard, "mnuArchivia");
    const Ref<ado::Recordset>& docs = s.i_rsDocReport;
    if (!docs || docs->RecordCount() == 0) {
        archivia.visible = false;
        return;
    }
    archivia.list.clear();
    archivia.listIndex = -1;
    archivia.visible = true;
    add(archivia, "Non archiviare", 0);
    int32_t chosen = 0;
    const Ref<ado::Recordset>& def = s.i_rsQueryUteDoc;
    for (docs->MoveFirst(); !docs->Eof(); docs->MoveNext()) {
        const Variant multi = docs->Fields(Variant("flg_output_multipli")).Value();
        // With default 0 each document fits. Otherwise the flag must agree with the current output
        // mode: "1" fits multiple output, "0" fits single output, and a null flag fits neither.
        const bool fits = defaultOutputMultipli == 0 || (!multi.isNull() && ((vb::textOf(multi) == "1" && outputMultipli) ||
                                                                             (vb::textOf(multi) == "0" && !outputMultipli)));
        if (!fits) continue;
        const int32_t prg = vb::CLng(docs->Fields(Variant("prg_subvoce")).Value());
        add(archivia, vb::textOf(docs->Fields(Variant("des_docum_report")).Value()), prg);
        if (onRow(def)) {
            const Variant cod = def->Fields(Variant("cod_subvoce_docum")).Value();
            const Variant prgDef = def->Fields(Variant("prg_subvoce_docum")).Value();
            // The entry was just added, so its position is the list size less one: the first
            // fitting document follows "Non archiviare", the size is 2 and chosen becomes 1. With
            // no match chosen stays 0.
            if (!cod.isNull() && !prgDef.isNull() && vb::CLng(prgDef) == prg)
                chosen = static_cast<int32_t>(archivia.list.size()) - 1;
        }
    }
    archivia.setListIndex(chosen);
}

void AggiornaIndiceComboToolbar(forms::Toolbar& toolbar, int32_t& esecuzione, bool mirror, int32_t defaultOutputMultipli) {
    forms::Tool* modo = nullptr;
    try {
        modo = &toolbar.tool(kBandStandard, "mnuModoEsecuzione");
        // Execution mode, its position, and the plain mode a mirror mode falls back to without a mirror server.
        struct Mode {
            int32_t esecuzione, position, fallback, fallbackPosition;
        };
        // Mode 12 with a mirror selects position 4; without one it selects position 2 and
        // esecuzione becomes 4. A mode not in the table changes neither the selection nor the
        // value.
        static constexpr Mode kModes[] = {{1, 0, 1, 0}, {2, 1, 2, 1}, {4, 2, 4, 2}, {10, 3, 2, 1}, {12, 4, 4, 2}};
        for (const Mode& m : kModes) {
            if (m.esecuzione != esecuzione) continue;
            modo->setListIndex(mirror ? m.position : m.fallbackPosition);
            if (!mirror) esecuzione = m.fallback;
            break;
        }
        forms::Tool& output = toolbar.tool(kBandStandard, "mnuOutputMultipli");
        if (defaultOutputMultipli == 1) output.setListIndex(0);
        if (defaultOutputMultipli == 2) output.setListIndex(1);
    } catch (const ComError&) {
        // modo is still null when the lookup of the tool itself failed.
        if (modo) modo->listIndex = -1;
    }
}

void ImpostaTabDocumento(ComboState& s, forms::TabControl& tabs, const std::string& tabVisibili, int32_t documento,
                         const std::function<void()>& impostaDefaultUtente) {
    const Ref<ado::Recordset>& docs = s.i_rsDocReport;
    // A page beyond the end of the mask counts as off: with "110", page 2 reads '0' and page 3 has
    // no character, so both are disabled and hidden.
    auto fromMask = [&](int page) {
        const bool on = static_cast<size_t>(page) < tabVisibili.size() && tabVisibili[static_cast<size_t>(page)] == '1';
        tabs.page(page).enabled = on;
        tabs.page(page).visible = on;
    };
    auto off = [&](int page) {
        tabs.page(page).enabled = false;
        tabs.page(page).visible = false;
    };
    if (docs) {
        // Filtered only for this call: the filter goes back on every way out.
        struct Unfilter {
            const Ref<ado::Recordset>& rs;
            ~Unfilter() {
                // An exception leaving a destructor would end the program, so a failure to lift
                // the filter stops here.
                try {
                    rs->setFilter(Variant(""));
                } catch (...) {  // the error that stopped the call is the one to report
                }
            }
        } unfilter{docs};
        docs->setFilter(Variant("prg_subvoce = " + std::to_string(documento)));
        // Under a filter RecordCount counts only the matching rows, so 0 means that no document
        // has this number and the mask alone decides.
        if (docs->RecordCount() == 0) {
            fromMask(2);
            fromMask(3);
        } else {
            const Variant flag = docs->Fields(Variant("flg_no_tab_par")).Value();
            // Null is mapped to -1, which reaches the default branch.
            const int32_t f = flag.isNull() ? -1 : vb::CLng(flag);
            switch (f) {
            case 0: fromMask(2); fromMask(3); break;
            case 1: off(2); fromMask(3); break;
            case 2: fromMask(2); off(3); break;
            case 3: off(2); off(3); break;
            default: break;  // any other value leaves both pages as they are
            }
        }
    } else {
        fromMask(2);
        fromMask(3);
    }
    // Runs after the block above has ended and the filter is lifted, so the callback sees the
    // whole document list.
    if (impostaDefaultUtente) impostaDefaultUtente();
}

}  // namespace orv::printjob
