#include "host/job_run.h"

#include <array>

#include "host/command.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/error_list_view.h"
#include "suite/interfaces/job_arguments.h"

namespace orv::host {
namespace {

constexpr int32_t kDaServer = 0x100;

// "number text" of the first entry of an error list, "" without entries;
// `trouble` tells whether an entry says the database was busy or lost.
std::string firstError(const Variant& errori, bool& trouble) {
    const ErrorListView l(errori);
    if (l.empty()) return {};
    for (int32_t i = 0; i < l.size(); ++i) {
        const Variant& n = l.item(i, ListItem::Number);
        if (vb::IsNumeric(n) && databaseTrouble(vb::CLng(n))) trouble = true;
    }
    return vb::CStr(l.item(0, ListItem::Number)) + " " + vb::CStr(l.item(0, ListItem::Text));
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
                bloccanti(false), objectParam = Variant::nothing(), pianifica = Variant::nothing();
        FrameArguments a;
        a.ref(JobArg::Controlli, controlli).ref(JobArg::Formule, formule).ref(JobArg::Parametri, parametri);
        a.ref(JobArg::Transazione, transazione).ref(JobArg::Azione, azione).ref(JobArg::Errori, errori);
        a.ref(JobArg::Warning, warning).ref(JobArg::Where, where).ref(JobArg::GestVal, gestVal);
        a.ref(JobArg::InfoSystem, info).ref(JobArg::Opzioni, opzioni).ref(JobArg::ElabSystem, elabSystem);
        a.ref(JobArg::Sql, sql).set(JobArg::TransazioneAttiva, Variant(false));  // by value
        a.ref(JobArg::WarningBloccanti, bloccanti).ref(JobArg::ObjectParam, objectParam);
        a.ref(JobArg::Pianifica, pianifica);
        auto& args = a.args();
        const bool ok = vb::CBool(call(frame, "AvviaElabora", args));
        Outcome out{ok, {}, true};
        out.esito = firstError(errori, out.trouble);
        // The service drops the condition once the commit it guarded went through.
        out.held = !job.workCommitted && !state.commitCondition;
        if (!ok && out.esito.empty()) out.esito = "the job did not go through";
        return out;
    } catch (const ComError& e) {
        return {false, e.description(), false, databaseTrouble(e.number())};
    }
}

}  // namespace orv::host
