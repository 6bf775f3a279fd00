// The argument lists of the public job members as late-bound callers see them,
// and the JobArgs a call binds from them. One list per shape:
//   job     ValidaElaborazione, Elabora (the where clause by reference for Elabora only)
//   frame   AvviaElabora (the action word after the transaction)
//   end     FineElabora
//   where   ModificaWhereParametri, ModificaFormuleParametri
#pragma once

#include <optional>
#include <vector>

#include "batch/job_contract.h"

namespace orv::batch {

std::vector<ParamInfo> jobParams(bool whereByRef);
std::vector<ParamInfo> frameParams();
std::vector<ParamInfo> endParams();
// `primo` names the second argument ("a_strWhere" or "a_colFormule").
std::vector<ParamInfo> whereParams(const char* primo);

// Slots of one call that the lists leave out, so that every JobArgs member
// names a variable; `a` must outlive the JobArgs made from it.
struct CallSlots {
    Variant formule, where, sql, pianifica, objectParam, gestVal;
};

JobArgs jobArgs(CallArgs& a, CallSlots& s);
JobArgs frameArgs(CallArgs& a, CallSlots& s);  // the action word is a[4]
JobArgs endArgs(CallArgs& a, CallSlots& s);
// The where clause (or the formulas, `formule` true) is a[1].
JobArgs whereArgs(CallArgs& a, CallSlots& s, bool formule);

}  // namespace orv::batch
