// clsElabora, the background-job frame of a batch deliverable: runs one job
// through the phases the batch action word selects (pre-check or reload,
// validation, queueing, multi-company run, where clause, formulas, run,
// print/export, end step), records the job's status after each phase through
// the background-run utilities on a clone of the caller's transaction, writes
// its trace lines, raises the workflow events "ElaborationStarted" and
// "ElaborationCompleted", and answers True when the job went through.
// Every way out runs the closing steps once each: connections closed, the
// caller's transaction object back in its variable, the transaction's numeric
// setting restored, the end trace lines written, a vote of complete. Bits of
// the action word are cleared, never subtracted. A failure becomes one error
// entry; the caller gets False, never the error.
#pragma once

#include <cstdint>

#include "batch/batch_object.h"
#include "batch/deliverable.h"
#include "batch/job_contract.h"
#include "batch/job_members.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/events.h"
#include "suite/interfaces/job_status.h"

namespace orv::batch {

class JobFrame : public BatchObject {
public:
    explicit JobFrame(const Deliverable& d) : d_(d) {}
    bool AvviaElabora(JobArgs& a, Variant& azione);

private:
    struct Call;
    void apriServizi(Call& c);
    void chiudiServizi();
    bool registraStato(Call& c, JobStatus status, bool conLavoro);
    void eventi(Call& c, const char* nome, bool completato);
    void phases(Call& c);
    bool genericElab(JobArgs& a);

    const Deliverable& d_;
    int count_ = 0;
    Ref<IclsDB> db_;
    Ref<IclsUtilitaAppMTS> util_;
    Ref<IclsMsgAppMTS> msg_;
    Variant bkg_;
    Ref<events::IclsManager> events_;
    Ref<ICorrelationElabBaseBKG> working_, validating_;
    Ref<IElabBase_FineElaboraBKG> endStep_;
};

template <const Deliverable& D>
class clsElabora final : public DispatchObject<clsElabora<D>, IElabBase_ElaboraBKG, complus::ObjectControl> {
public:
    static const ClassInfo& classInfo() {
        using T = clsElabora<D>;
        static const ClassInfo info =
            Members<T>("clsElabora", std::string(D.frame), D.frameClsid, D.frameIid)
                .method("AvviaElabora", frameParams(), VarType::Boolean,
                        [](T& o, CallArgs& a) {
                            CallSlots s;
                            JobArgs j = frameArgs(a, s);
                            return Variant(o.AvviaElabora(j, a[4]));
                        })
                .get("NomeClasseCr", {}, VarType::String, [](T&, CallArgs&) { return Variant(D.correlation); })
                .build();
        return info;
    }
    bool AvviaElabora(JobArgs& a, Variant& azione) override { return frame_.AvviaElabora(a, azione); }
    void Activate() override { frame_.activate(); }
    void Deactivate() override { frame_.deactivate(); }
    bool CanBePooled() override { return false; }

private:
    JobFrame frame_{D};
};

}  // namespace orv::batch
