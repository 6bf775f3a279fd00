#include "host/job_run.h"

#include <array>

#include "host/command.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"

namespace orv::host {
namespace {

constexpr int32_t kDaServer = 0x100;

// "number text" of the first entry of an error list, "" without entries;
// `trouble` tells whether an entry says the database was busy or lost.
std::string firstError(const Variant& errori, bool& trouble) {
    const Variant& e = errori.deref();
    if (!e.isArray() || !e.asArray().allocated() || e.asArray().dims() != 2) return {};
    const SafeArray& a = e.asArray();
    for (int32_t i = a.lbound(2); i <= a.ubound(2); ++i) {
        const Variant& n = a.at(0, i);
        if (vb::IsNumeric(n) && databaseTrouble(vb::CLng(n))) trouble = true;
    }
    const int32_t first = a.lbound(2);
    return vb::CStr(a.at(0, first)) + " " + vb::CStr(a.at(1, first));
}

}  // namespace

bool databaseTrouble(int32_t number) { return number == db::dberr::Connection; }

Outcome runJob(const ClaimedJob& job, const db::CommitCondition& hold) {
    Variant frame;
    try {
        frame = createComponent(job.progId);
    } catch (const ComError& e) {
        return {false, "the job's class " + job.progId + " cannot be created: " + e.description()};
    }
    try {
        Variant opzioni = createComponent("ORVSystem.clsElabOpzioni");
        letProperty(opzioni, "IdElaborazione", Variant(job.id));
        Variant transazione = createComponent("ORVTransazione.clsTransazione");
        // A run after a print job's work committed repeats the steps before the print without
        // keeping their writes: it makes the report, and the work stays as it committed once.
        db::TransactionState& state = transazione.asObject<db::ITransactionState>()->state();
        if (job.workCommitted) state.commitsRollBack = true;
        else state.commitCondition = hold;
        Variant controlli = Variant::nothing(), formule, parametri, azione(kDaServer), errori, warning, where(""),
                gestVal = Variant::nothing(), info = Variant::nothing(), elabSystem = Variant::nothing(), sql(""),
                attiva(false), bloccanti(false), objectParam = Variant::nothing(), pianifica = Variant::nothing();
        std::array<Variant*, 17> slots{&controlli, &formule,  &parametri, &transazione, &azione,   &errori,
                                       &warning,   &where,    &gestVal,   &info,        &opzioni,  &elabSystem,
                                       &sql,       &attiva,   &bloccanti, &objectParam, &pianifica};
        std::array<Variant, 17> args;
        for (size_t i = 0; i < slots.size(); ++i) args[i] = Variant::byRef(*slots[i]);
        args[13] = Variant(false);  // by value
        const bool ok = vb::CBool(call(frame, "AvviaElabora", args));
        Outcome out{ok, {}, true};
        out.esito = firstError(errori, out.trouble);
        if (!ok && out.esito.empty()) out.esito = "the job did not go through";
        return out;
    } catch (const ComError& e) {
        return {false, e.description(), false, databaseTrouble(e.number())};
    }
}

}  // namespace orv::host
