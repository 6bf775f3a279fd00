// clsFineElabora, the end step of a batch job: opens the job's connection,
// writes its begin and end trace lines and, unless the caller owns a
// transaction, begins and commits one of its own. A failure becomes one error
// entry (the caller gets no error): a transaction it began is rolled back and
// it votes abort; the end line is written once and only what was opened is
// closed. Each call creates and releases its own services.
#pragma once

#include "batch/batch_object.h"
#include "batch/deliverable.h"
#include "batch/job_contract.h"
#include "batch/job_members.h"

namespace orv::batch {

class EndStep : public BatchObject {
public:
    void FineElabora(JobArgs& a);
};

template <const Deliverable& D>
class clsFineElabora final : public DispatchObject<clsFineElabora<D>, IElabBase_FineElaboraBKG, complus::ObjectControl> {
public:
    static const ClassInfo& classInfo() {
        using T = clsFineElabora<D>;
        static const ClassInfo info =
            Members<T>("clsFineElabora", std::string(D.endStep), D.endClsid, D.endIid)
                .method("FineElabora", endParams(), VarType::Empty,
                        [](T& o, CallArgs& a) {
                            CallSlots s;
                            JobArgs j = endArgs(a, s);
                            o.FineElabora(j);
                            return Variant();
                        })
                .build();
        return info;
    }
    void FineElabora(JobArgs& a) override { step_.FineElabora(a); }
    void Activate() override { step_.activate(); }
    void Deactivate() override { step_.deactivate(); }
    bool CanBePooled() override { return false; }

private:
    EndStep step_;
};

}  // namespace orv::batch
