/*
 * Carries out the steps around a launch as free functions that keep nothing between calls: state
 * lives in the caller's context structures, Variants and tool array and goes back through
 * references. The work is done by late-bound COM objects, so a phase function builds an argument
 * list in the order the object expects and turns the answer into a bool. EseguiFase2 picks the
 * route by the run's mode, and its preview route goes through EseguiStampaReport. The tools must
 * be switched off before they are restored, since both functions share one array of states.
 */
#include "forms/printjob/run_phases.h"
#include "forms/printjob/toolbar_state.h"

#include <limits>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {
namespace {


Variant create(const char* progId) { return Variant(CreateObject(progId)); }

// The printing utilities, handed the session's Libraries.
Variant printingUtilities(PhaseContext& c) {
    // Each caller gets a new object, already initialised with the session's libraries before a
    // print call is made on it.
    Variant u = create("ORVClient.clsUtilitaStampe");
    std::vector<Variant> a{Variant::byRef(c.libraries)};
    call(u, "Inizializza", a);
    return u;
}

Variant service(const Variant& libraries, const char* key) {
    std::vector<Variant> k{Variant(key)};
    return call(libraries, "Item", k);
}

bool answer(const Variant& v) { return vb::CBool(v); }

// The run options' export number; 0 when the run options keep none.
int32_t exportNumber(const Variant& opzioni) {
    // An object without this property counts as number 0; any other error goes on to
    // CaricaParametriEsporta, which answers False.
    try {
        return vb::CLng(getProperty(opzioni, "NumeroEsporta"));
    } catch (const ComError& e) {
        if (e.number() != vberr::MemberNotSupported) throw;
        return 0;
    }
}

}  // namespace

void DisabilitaStrumentiStampa(forms::Toolbar& toolbar, StatiStrumenti& stati) {
    // The states are read in full before the first tool is switched off. A second call before the
    // restore would record the switched-off states and lose the real ones.
    for (size_t i = 0; i < kStrumentiStampa.size(); ++i) stati[i] = toolbar.tool(kBandStandard, kStrumentiStampa[i]).enabled;
    for (const char* t : kStrumentiStampa) toolbar.tool(kBandStandard, t).enabled = false;
}

void RiabilitaStrumentiStampa(forms::Toolbar& toolbar, const StatiStrumenti& stati) {
    for (size_t i = 0; i < kStrumentiStampa.size(); ++i) toolbar.tool(kBandStandard, kStrumentiStampa[i]).enabled = stati[i];
}

bool EseguiFase0(PhaseContext& c, Variant& opzioni) {
    try {
        Variant u = printingUtilities(c);
        // In the other modes the printer already in the run options stays. A later failure answers
        // False but does not undo what was written to opzioni up to then.
        if (vb::CLng(getProperty(opzioni, "ModalitaEsecuzioneStampa")) == kModoEseguiStampa)
            letProperty(opzioni, "NomeStampante", Variant(c.stampanteScelta));
        // The two print settings of the application parameters; a background run takes 0 for the first.
        Variant params = create("ORVParametriAppMTS.clsParametriAppMTS");
        auto impostazione = [&](const char* name) {
            std::vector<Variant> a{Variant::byRef(c.transazione), Variant::byRef(c.infoSystem)};
            return Variant(vb::CLng(call(params, name, a)));
        };
        const bool bkg = vb::CBool(getProperty(opzioni, "BKG"));
        // The condition evaluates one branch, so a background run does not even ask the
        // application parameters for this setting.
        letProperty(opzioni, "ImpostazioneStampa1", bkg ? Variant(int32_t{0}) : impostazione("ImpostazioneStampa1"));
        letProperty(opzioni, "ImpostazioneStampa2", impostazione("ImpostazioneStampa2"));
        Variant noRecordset = Variant::nothing();
        std::vector<Variant> a{Variant::byRef(opzioni), Variant::byRef(noRecordset), Variant(int32_t{0}),
                               Variant::byRef(c.infoSystem), Variant(int32_t{0})};
        return answer(call(u, "PreparaStampa", a));
    } catch (const ComError&) {
        return false;
    }
}

bool RecuperaElabActionBKG(const std::string& indTipoElab, const std::string& nomeReport, bool bkg, Variant& azione) {
    try {
        Variant u = create("ORVUtilitaBKG.clsUtilitaBKG");
        // deref() reaches the variable behind azione when it is itself a reference, so the action
        // word is written where the caller reads it.
        std::vector<Variant> a{Variant(indTipoElab), Variant(nomeReport), Variant(bkg), Variant::byRef(azione.deref())};
        return answer(call(u, "RecuperaElabActionBKG", a));
    } catch (const ComError&) {
        return false;
    }
}

bool CaricaParametriEsporta(PhaseContext& c, const std::string& nomeReport, const std::string& orderBy, Variant& opzioni,
                            Variant& errori) {
    try {
        // The session's own transaction and system information, not the form's references.
        Variant tr = service(c.libraries, "ORVTransazione_clsTransazione");
        Variant info = service(c.libraries, "ORVSystem_clsInfoSystem");
        Variant params = create("ORVParametriAppMTS.clsParametriAppMTS");
        std::vector<Variant> pa{Variant::byRef(tr), Variant::byRef(info), Variant(int32_t{0}), Variant(int32_t{1})};
        const bool esporta = vb::CLng(call(params, "ImpostazioneEsporta", pa)) != 0;
        const int32_t numero = exportNumber(opzioni);
        // The number is handed on as 16 bits. Without this test the cast below would wrap, turning
        // 40000 into -25536.
        if (numero < std::numeric_limits<int16_t>::min() || numero > std::numeric_limits<int16_t>::max())
            throw vbError(vberr::Overflow, "NumeroEsporta");
        Variant u = create("ORVUtilitaBKG.clsUtilitaBKG");
        std::vector<Variant> a{Variant(nomeReport), Variant(orderBy), Variant(false), Variant(esporta),
                               Variant(static_cast<int16_t>(numero)), Variant(""), Variant::byRef(opzioni.deref()),
                               Variant::byRef(errori.deref())};
        return answer(call(u, "CaricaParametriEsporta", a));
    } catch (const ComError&) {
        return false;
    }
}

bool EseguiStampaReport(PhaseContext& c, PreviewContext& p, Variant& opzioni, Variant& parametri, Variant& errori) {
    try {
        if (!p.tipoChiamante.empty() && p.tipoChiamante != "P") return false;  // an application's window shows nothing
        Variant u = printingUtilities(c);
        const bool tracked = p.tipoChiamante.empty();
        Variant chiave(int16_t{0}), form = Variant::nothing(), anteprime = Variant::nothing();
        if (tracked) {
            // Checked before the increment: a counter at 32766 still gives the key 32767, while
            // 32767 is refused. A missing counter ends the same way.
            if (!p.chiaveAnteprima || *p.chiaveAnteprima >= std::numeric_limits<int16_t>::max())
                throw vbError(vberr::Overflow, "i_intChiaveAnteprima");
            // The form's own counter is raised before the call, so a preview that then fails has
            // used up its key: from 4 it goes to 5, and the next one gets 6.
            chiave = Variant(static_cast<int16_t>(++*p.chiaveAnteprima));
            form = p.form;
            anteprime = p.anteprime;
        }
        // Arguments are matched by position. The key, form and collection are local copies, so a
        // value the utilities assign to them does not come back to p, while one assigned to
        // errori, parametri or opzioni reaches the caller.
        std::vector<Variant> a{getProperty(opzioni, "TestoElaborazioneSenzaReport"), Variant(p.numeroCopie), Variant(p.numeroCopieDefault),
                               Variant(p.nomeStampante), Variant(true), Variant::byRef(errori.deref()),
                               Variant(p.nomeReport), Variant(p.desProgramma), Variant::byRef(chiave),
                               Variant::byRef(form), Variant::byRef(anteprime), Variant::byRef(parametri.deref()),
                               Variant(p.elabGUID), Variant(""), Variant(p.indTipoElab), Variant::byRef(opzioni.deref())};
        return answer(call(u, "EseguiStampaReport", a));
    } catch (const ComError&) {
        return false;
    }
}

bool EseguiFase2(PhaseContext& c, PreviewContext& p, Variant& opzioni, Variant& parametri, Variant& errori,
                 int32_t azione) {
    try {
        Variant elabSystem = service(c.libraries, "ORVSystem_clsElabSystem");
        if (vb::CLng(getProperty(opzioni, "ModalitaEsecuzioneStampa")) == kModoAnteprima)
            return EseguiStampaReport(c, p, opzioni, parametri, errori);
        Variant u = create("ORVUtilitaBKG.clsUtilitaBKG");
        std::vector<Variant> a{Variant::byRef(c.transazione), Variant::byRef(c.infoSystem), Variant::byRef(elabSystem),
                               opzioni, Variant(int32_t{0}), Variant::byRef(errori.deref()), Variant(azione)};
        return answer(call(u, "EseguiFase2", a));
    } catch (const ComError&) {
        return false;
    }
}

void Form_QueryUnload(const CloseQuery& q, int16_t& Cancel, int16_t& UnloadMode) {
    // A refusal here, or in the two tests below, returns before the macros run and leaves
    // UnloadMode as it was.
    if (q.closeGuard && !q.formEnabled) {
        Cancel = 1;
        return;
    }
    if (q.lancioInCorso) {
        if (q.messaggio) q.messaggio(kMsgLancioInCorso);
        Cancel = 1;
        return;
    }
    if (q.chiamataDaElabGruppi) {
        // Starts as True, so a group row that leaves the argument alone allows the close.
        Variant puo(true);
        std::vector<Variant> a{Variant::byRef(puo)};
        call(q.rigaGruppo, "PuoChiudere", a);
        if (!vb::CBool(puo)) {
            Cancel = 1;
            if (!q.elabGruppiFormInvisibile) call(q.rigaGruppo, "ChiusuraRifiutata");
            return;
        }
    }
    // The macros write into these Variants rather than into the caller's integers; without macros
    // the values go back as they came.
    Variant cancel(Cancel), mode(UnloadMode), annulla(false);
    if (q.vbaEnabled) {
        std::vector<Variant> a{Variant::byRef(cancel), Variant::byRef(mode), Variant::byRef(annulla)};
        call(q.vba, "Fire_VBAFormQueryUnloadPre", a);
    }
    // A True in annulla skips the second macro event, but what the first one wrote to cancel and
    // mode still counts.
    if (!vb::CBool(annulla) && q.vbaEnabled) {
        std::vector<Variant> a{Variant::byRef(cancel), Variant::byRef(mode)};
        call(q.vba, "Fire_VBAFormQueryUnloadPost", a);
    }
    Cancel = vb::CInt(cancel);
    UnloadMode = vb::CInt(mode);
}

}  // namespace orv::printjob
