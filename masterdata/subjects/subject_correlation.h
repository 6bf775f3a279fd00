// clsCrAnagrafiche: the subject correlation, a subject with its history
// periods, contacts and intra-community delegations. The template's frame
// with the subject's own save steps (the action adjustments, the detail-key
// fill, the object parameters, the subject row's preparation, the history
// periods, the linked CRM prospect, the contacts and delegations taking the
// subject's final code), delete steps (every history period shown, the CRM
// prospect unlinked) and the two CRM hand-overs: a subject updated from its
// prospect and a subject created from a prospect (subject_prospect.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/correlation_object.h"
#include "framework/correlation/hand_over.h"
#include "masterdata/subjects/subject_tables.h"

namespace orv::masterdata {

using namespace orv::framework;

class SubjectFrame : public CorrelationFrame {
public:
    explicit SubjectFrame(const CorrelationDescriptor& d) : CorrelationFrame(d) {}

    // The history periods brought in line with the subject row (recordsets 0
    // and 1); a failure becomes one entry of `errori`. `precedente` is the
    // stored start date before the save (0 for none).
    void aggiornaStorico(Variant& recordsets, Variant& errori, double precedente);
    // The master's code in every detail row whose code is empty.
    void valorizzaChiaviDettaglio(Variant& recordsets);

    // The subject linked to the prospect on the current row of `prospect`
    // takes its contact data and is saved in one transaction; failures are
    // entries of `errori`, nothing is raised once the services exist.
    void AggiornaCA_ANAGRAFICHECollegatoAProsp(Variant& tr, const Variant& info, Variant& gestVal, int32_t azione,
                                               Variant& prospect, Variant& errori, Variant& warning, bool attiva,
                                               bool bloccanti, Variant& bag);
    // A new subject from the prospect described by the current row of `com`,
    // its code written back into that row and the prospect's contacts moved
    // to it, in one transaction; failures are entries of `errori`.
    void CreaAnagraficaDaProspect(Variant& tr, const Variant& info, Variant& gestVal, int32_t azione, Variant& com,
                                  Variant& azi, Variant& errori, Variant& warning, bool attiva, bool bloccanti,
                                  Variant& bag);

    template <class Self>
    static void addMembers(Members<Self>& b);

protected:
    void adjustBeforeTrap(SaveState& s) override;
    void adjustAfterInit(SaveState& s) override;
    void fillDetailKeys(SaveState& s) override { valorizzaChiaviDettaglio(s.working); }
    void prepareBeforeChecks(SaveState& s) override;
    void prepareRows(SaveState& s) override;
    void writeTables(SaveState& s) override;
    void beforeTableCall(SaveState& s, size_t i, ado::Recordset& rs) override;
    void beforeDeleteHook(Variant& recordsets) override;
    void afterTableDeletes(Variant& tr, Variant& copies) override;

private:
    // The CRM prospect of the subject on the current row of `subject` made
    // to mirror it (a new GUID when it has none), saved with `azione`.
    void AggiornaProspectCollegato(Variant& tr, const Ref<ado::Recordset>& subject, int32_t azione, Variant& errori,
                                   Variant& warning, const Variant& info, bool bloccanti, bool unused);
    // The save's prospect step, after the history periods: the prospect
    // mirrors the subject, and the subject row is written again when it
    // received a new prospect GUID.
    void prospectStep(SaveState& s);

    // State of the save in progress (one call at a time).
    bool forcedRequery_ = false;
    bool gestCrm_ = false;
    bool aggiornaProspect_ = true;
    double previousStart_ = 0;
    Variant codeBefore_;  // the subject's code as the caller gave it
    Variant subjectCode_;  // the code the contacts receive

    // Which subject field each history field takes in the current period,
    // worked out once for the two recordsets' field layouts.
    struct HistoryCopy {
        std::shared_ptr<const ado::FieldLayout> history, subject;
        std::vector<int> to, from;  // history field <- subject field
        int sex = -1;               // the entry of ind_sesso in `to`, -1 when none
    };
    const HistoryCopy& historyCopy(ado::Recordset& history, ado::Recordset& subject);
    HistoryCopy historyCopy_;
};

template <class Self>
void SubjectFrame::addMembers(Members<Self>& b) {
    const Variant yes(true), no(false), none = Variant::nothing();
    addProspectHandOver(b, "AggiornaCA_ANAGRAFICHECollegatoAProsp",
                        &SubjectFrame::AggiornaCA_ANAGRAFICHECollegatoAProsp);
    b.method("CreaAnagraficaDaProspect",
             {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"), param("a_clsGestVal"),
              param("a_enSaveAction", VarType::Long), byRefParam("a_objRsANAGRAFICHE_COM", VarType::Object),
              byRefParam("a_objRsANAGRAFICHE_AZI", VarType::Object), byRefParam("a_vntErrori"),
              byRefParam("a_vntWarning"), optParam("a_blnTransazioneAttiva", VarType::Boolean, no),
              optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
              optByRefParam("a_objObjectParam", VarType::Object, none)},
             VarType::Empty, [](Self& o, CallArgs& a) {
                 Variant tr = a[0].deref(), gestVal = a[2].deref(), com = a[4].deref(), azi = a[5].deref(),
                         errori = a[6].deref(), warning = a[7].deref(), bag = a[10].deref();
                 o.frame().CreaAnagraficaDaProspect(tr, a[1].deref(), gestVal, vb::CLng(a[3].deref()), com, azi,
                                                    errori, warning, a[8].asBool(), a[9].asBool(), bag);
                 a[6] = errori;
                 a[7] = warning;
                 return Variant();
             });
}

using clsCrAnagrafiche = Correlation<kAnagrafiche, SubjectFrame>;

}  // namespace orv::masterdata
