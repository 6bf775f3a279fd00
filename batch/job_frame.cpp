/*
 * Drives one background job: a fixed chain of phases does the work inside a catch-all, then a
 * fixed series of closing steps runs whatever happened. The state of a single run sits in one
 * per-call structure, which holds two transactions with their connections and three undo actions,
 * while the helper services stay on the object and are counted across calls. Opening comes before
 * the phases because they all work through those services. Progress is recorded on a cloned
 * transaction, and a refused record ends the chain. The undo actions run in a set order, with the
 * release of the services last.
 */
#include "batch/job_frame.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/job_arguments.h"

namespace orv::batch {

namespace {
constexpr const char* kBegin = "FWK_STAMPE | BEGIN | AvviaElabora";
constexpr const char* kBeginPre = "FWK_STAMPE | BEGIN | AvviaElabora - PreElabora";
constexpr const char* kEndPre = "FWK_STAMPE | END | AvviaElabora - PreElabora";
constexpr const char* kEnd = "FWK_STAMPE | END | AvviaElabora";
constexpr const char* kAppParamsProgId = "ORVParametriAppMTS.clsParametriAppMTS";
constexpr const char* kBagProgIdC = "ORVObjectParam.clsParametriManager";

// Wraps an argument so that the callee writes into the job's own variable; a plain Variant in an
// argument list hands over a value instead.
Variant ref(Variant& v) { return Variant::byRef(v); }

// The arguments of the reload and of the multi-company run: the job's own with
// `tr` as the transaction and the action word, the two flags as the caller
// makes them (by reference for the reload, by value for the multi-company
// run), then the recordset and the ok.
ReloadArguments reloadArgs(JobArgs& a, Variant& tr, Variant& azione, Variant attiva, Variant bloccanti, Variant& rs,
                           Variant& ok) {
    ReloadArguments r;
    r.ref(JobArg::Controlli, a.controlli).ref(JobArg::Formule, a.formule).ref(JobArg::Parametri, a.parametri);
    r.ref(JobArg::Transazione, tr).ref(JobArg::Azione, azione).ref(JobArg::Errori, a.errori);
    r.ref(JobArg::Warning, a.warning).ref(JobArg::Where, a.where).ref(JobArg::GestVal, a.gestVal);
    r.ref(JobArg::InfoSystem, a.infoSystem).ref(JobArg::Opzioni, a.opzioni).ref(JobArg::ElabSystem, a.elabSystem);
    // Both flags go in as the caller built them. A Variant made with ref() lets the callee change
    // the flag, a plain one does not, so this function must not wrap them itself.
    r.ref(JobArg::Sql, a.sql).set(JobArg::TransazioneAttiva, std::move(attiva));
    r.set(JobArg::WarningBloccanti, std::move(bloccanti)).ref(JobArg::ObjectParam, a.objectParam);
    r.ref(JobArg::Pianifica, a.pianifica).ref(JobArg::Recordset, rs).ref(JobArg::Ok, ok);
    return r;
}

}  // namespace

struct JobFrame::Call {
    // What a call changed and puts back: `run` puts it back now, once, and raises
    // a failure; the destructor puts it back when that is still due, swallowing one.
    class Restore {
    public:
        Restore() = default;
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
        ~Restore() {
            try {
                run();
            } catch (...) {  // the error on its way matters more
            }
        }
        void arm(std::function<void()> step) { step_ = std::move(step); }
        void run() {
            if (!step_) return;
            // The step is taken out and the member emptied before the call. If the step throws,
            // the destructor then finds nothing due and does not run it a second time; the
            // explicit null is needed because a moved-from std::function has no guaranteed state.
            std::function<void()> step = std::move(step_);
            step_ = nullptr;
            step();
        }

    private:
        std::function<void()> step_;
    };

    JobArgs& a;
    Variant& azione;
    // The job-status transaction and its connection.
    Variant statusTr = Variant::nothing();
    // Declared before the scope built on it, so that it is destroyed after that scope. The db,
    // connected and cn members below keep the same order for the same reason.
    Ref<IclsDB> statusDb;
    std::optional<ConnectionScope> status;
    // The connection of the job's transaction, held on the object it was
    // opened on: a reload may replace the object the argument holds.
    Ref<IclsDB> db;
    Variant connected;
    std::optional<ConnectionScope> cn;
    Restore received;  // the caller's transaction object, which a mirror run replaces
    Restore setting;   // the transaction parameter the job runs with
    Restore services;  // the services the call holds
    bool result = false;
    bool preEndWritten = false;

    // Opens the connection of the transaction object the argument holds now.
    void connect(const Ref<IclsDB>& service) {
        // The old scope goes first, since it was opened on the service and object that the next
        // two lines overwrite.
        cn.reset();
        db = service;
        connected = a.transazione.deref();
        cn.emplace(*db, connected);
    }

    // Read afresh through the caller's variable at every test, so a change made by a phase or by
    // clear() counts for the tests that follow.
    int32_t word() const { return vb::CLng(azione.deref()); }
    bool has(int32_t bit) const { return (word() & bit) != 0; }
    // Masking can be repeated without harm: clearing 4 from 13 gives 9, and clearing 4 again still
    // gives 9, where a second subtraction would give 5. The new word is written to the caller's
    // variable.
    void clear(int32_t bits) { azione.deref().assign(Variant(word() & ~bits)); }
};

// Makes the services ready and opens the job's connection. With a count of zero everything is
// created anew; otherwise only what is absent is filled in. The database service is made only when
// the transaction argument holds an object, so a job that gets its transaction from the reload has
// to make it later.
void JobFrame::apriServizi(Call& c) {
    Variant& transazione = c.a.transazione;
    const bool given = transazione.holdsObject();
    if (count_ == 0) {
        if (given) db_ = create<IclsDB>(kDbProgId);
        util_ = create<IclsUtilitaAppMTS>(kUtilProgId);
        msg_ = create<IclsMsgAppMTS>(kMsgProgId);
        bkg_ = createInstance(kBkgProgId);
        events_ = create<events::IclsManager>(kEventsProgId);
        working_ = create<ICorrelationElabBaseBKG>(d_.correlation);
        endStep_ = create<IElabBase_FineElaboraBKG>(d_.endStep);
        validating_ = create<ICorrelationElabBaseBKG>(d_.correlation);
    } else {
        // Set when anything had to be created. The count then restarts from zero and the increment
        // at the end makes it 1, whatever it was before.
        bool made = false;
        auto make = [&]<class I>(Ref<I>& member, std::string_view progId) {
            if (!member) {
                member = create<I>(progId);
                made = true;
            }
        };
        if (given) make(db_, kDbProgId);
        make(util_, kUtilProgId);
        make(msg_, kMsgProgId);
        // Held as a Variant and not as a typed reference, so it cannot go through the make lambda
        // and repeats its logic.
        if (!bkg_.holdsObject()) {
            bkg_ = createInstance(kBkgProgId);
            made = true;
        }
        make(events_, kEventsProgId);
        // These three are made as a set, and chiudiServizi drops them as a set.
        if (!working_ && !endStep_) {
            working_ = create<ICorrelationElabBaseBKG>(d_.correlation);
            endStep_ = create<IElabBase_FineElaboraBKG>(d_.endStep);
            validating_ = create<ICorrelationElabBaseBKG>(d_.correlation);
            made = true;
        }
        if (made) count_ = 0;
    }
    if (given) c.connect(db_);
    // Counted after the connection has opened. The matching chiudiServizi is armed once this
    // method has returned, so a throw before this point leaves neither an increment nor a pending
    // decrement.
    ++count_;
}

void JobFrame::chiudiServizi() {
    // Without activation the count stops at 1 and the services stay for the next call: 2 becomes
    // 1, and 1 stays 1. When activated, 1 becomes 0 and everything below is released.
    if (!activated() && count_ <= 1) count_ = 1;
    else --count_;
    if (count_ > 0) return;
    db_ = {};
    util_ = {};
    msg_ = {};
    bkg_ = Variant();
    events_ = {};
    working_ = {};
    endStep_ = {};
    validating_ = {};
}

// One status record on the job-status transaction; its ok says whether the job goes on.
bool JobFrame::registraStato(Call& c, JobStatus status, bool conLavoro) {
    JobArgs& a = c.a;
    // The pair of codes derived from the status travels as two separate text arguments.
    const JobStatusCodes codes = statusCodes(status);
    // The records of other phases carry no job: no objects, empty texts.
    std::array<Variant, 11> none{Variant::nothing(), Variant::nothing(), Variant::nothing(), Variant(""),
                                 Variant::nothing(), Variant::nothing(), Variant::nothing(), Variant(""),
                                 Variant(false), Variant::nothing(), Variant::nothing()};
    auto job = [&](size_t i, Variant& own) { return conLavoro ? ref(own) : ref(none[i]); };
    // Starts as False, so a call that leaves it untouched stops the job.
    Variant ok(false);
    StatusArguments s;
    s.ref(StatusArg::Transazione, c.statusTr).ref(StatusArg::Azione, c.azione).ref(StatusArg::Errori, a.errori);
    s.ref(StatusArg::Warning, a.warning).ref(StatusArg::Opzioni, a.opzioni);
    s.set(StatusArg::WarningBloccanti, Variant(a.warningBloccanti));
    s.set(StatusArg::Primo, Variant(std::string(codes.first))).set(StatusArg::Secondo, Variant(std::string(codes.second)));
    s.set(StatusArg::Controlli, job(0, a.controlli)).set(StatusArg::Formule, job(1, a.formule));
    s.set(StatusArg::Parametri, job(2, a.parametri)).set(StatusArg::Where, job(3, a.where));
    s.set(StatusArg::GestVal, job(4, a.gestVal)).set(StatusArg::InfoSystem, job(5, a.infoSystem));
    s.set(StatusArg::ElabSystem, job(6, a.elabSystem)).set(StatusArg::Sql, job(7, a.sql));
    // Needs both conditions: a record without the job says False even when the job's transaction
    // is active.
    s.set(StatusArg::TransazioneAttiva, Variant(conLavoro && a.transazioneAttiva));
    s.set(StatusArg::ObjectParam, job(9, a.objectParam)).set(StatusArg::Pianifica, job(10, a.pianifica));
    s.set(StatusArg::ConLavoro, Variant(conLavoro)).set(StatusArg::Zero, Variant(int32_t{0}));
    s.set(StatusArg::FineElabora, conLavoro ? Variant(endStep_) : Variant::nothing());
    s.set(StatusArg::TransazioneCaller, conLavoro ? ref(a.transazione) : Variant::nothing()).ref(StatusArg::Ok, ok);
    auto& args = s.args();
    call(bkg_, "RegistraStato", args);
    return vb::CBool(ok);
}

// The processing events `nome` of the job's sub-item; on completion the first
// event's EntitaInfo says whether the job ended without errors.
void JobFrame::eventi(Call& c, const char* nome, bool completato) {
    JobArgs& a = c.a;
    const std::string subvoce = vb::textOf(getProperty(a.opzioni, "CodiceSubvoce"));
    auto lista = events_->ListaEventiElaborazione(a.transazione, a.infoSystem, subvoce, nome);
    // With no list or an empty one there is nothing to raise, and this also guards the access to
    // item 1 below.
    if (!lista || lista->Conta() <= 0) return;
    // The answer is the text "True" or "False", taken from the error list as it stands at this
    // moment; errors added by the closing steps come too late for it.
    if (completato) lista->Item(1)->EntitaInfo(util_->EsistonoErrori(a.errori) ? "False" : "True");
    events_->SollevaEventiElaborazione(a.transazione, a.infoSystem, subvoce, a.controlli, a.parametri,
                                       Variant(lista), a.errori, a.warning);
}

// Whether generic elaboration is enabled and the run options ask for it.
bool JobFrame::genericElab(JobArgs& a) {
    std::array<Variant, 1> info{a.infoSystem.deref()};
    // The run options are read only when the utilities have answered yes.
    return vb::CBool(call(Variant(util_), "ElaborazioneGenericaAbilitata", info)) &&
           vb::CBool(getProperty(a.opzioni, "UsaGenericElab"));
}

// Prepares the transactions and services, then runs the chain in the lambda below. A phase stops
// the job by returning from that lambda, which leaves the result False, or by throwing, which
// AvviaElabora turns into an error entry.
void JobFrame::phases(Call& c) {
    JobArgs& a = c.a;
    // The job-status transaction, and the mirror transaction of a multi-company run on the mirror server.
    const int32_t esecuzione = vb::CLng(getProperty(a.opzioni, "Esecuzione"));
    {
        auto own = create<IclsDB>(kDbProgId);
        // Armed before anything can replace the transaction object. It keeps the object received,
        // so it undoes both the mirror swap below and a replacement made by the reload.
        c.received.arm([&a, received = a.transazione.deref()] { a.transazione.deref().assign(received); });
        // Cloned before the mirror swap, so the status records follow the caller's transaction
        // even when the job itself moves to the mirror.
        c.statusTr = own->ClonaTransazione(a.transazione);
        letProperty(c.statusTr, "InfoSystemDaTransazione", Variant(false));
        c.statusDb = own;
        c.status.emplace(*c.statusDb, c.statusTr);
        // Only the low byte of each value takes part in the test: 0x1F4 would count as 0xF4.
        if ((c.word() & 0xFF & azione::MultiAzienda) && (esecuzione & 0xFF & kEsMirror)) {
            Variant mirror = own->ClonaTransazione(a.transazione);
            letProperty(mirror, "InfoSystemDaTransazione", Variant(true));
            a.transazione.deref().assign(mirror);
        }
    }
    // Has to follow the swap above, because it opens the connection on whatever object the
    // argument holds now.
    apriServizi(c);
    c.services.arm([this] { chiudiServizi(); });
    db_->ScriviTrace(a.transazione, kBegin, "");
    db_->ScriviTrace(a.transazione, kBeginPre, "");

    auto run = [&]() {
        if (!c.has(azione::DaServer)) {
            // The ok is False until the callee says otherwise, here and in the calls below.
            Variant rs = Variant::nothing(), ok(false);
            std::array<Variant, 8> args{ref(a.transazione), ref(a.infoSystem), ref(a.opzioni), ref(a.pianifica),
                                        ref(c.azione), ref(a.errori), ref(rs), ref(ok)};
            call(bkg_, "VerificaAvvio", args);
            if (!vb::CBool(ok)) return;
        } else {
            // The two flags are plain bools in the job, so they travel in local Variants that the
            // reload can write to, and are copied back after the call.
            Variant rs = Variant::nothing(), ok(false), attiva(a.transazioneAttiva), bloccanti(a.warningBloccanti);
            call(bkg_, "RicaricaElaborazione", reloadArgs(a, a.transazione, c.azione, ref(attiva), ref(bloccanti), rs, ok).args());
            a.transazioneAttiva = vb::CBool(attiva);
            a.warningBloccanti = vb::CBool(bloccanti);
            // The connection opened on the object the reload may have replaced is closed first.
            if (c.cn) c.cn->close();
            // Covers the job that arrived without a transaction: no database service was made at
            // opening, and the reload has now supplied the object that needs one.
            if (!db_ && a.transazione.holdsObject()) db_ = create<IclsDB>(kDbProgId);
            c.connect(db_);
            if (!registraStato(c, JobStatus::Reloaded, false)) return;
            // A reloaded job must go on to the work itself. With these bits left on, the
            // multi-company branch below would start that run and return. The status record above
            // still sees the word before the change.
            c.clear(azione::Accoda | azione::MultiAzienda);
        }
        // An object already in the options is kept, so it is created and registered only once for
        // the same options.
        if (genericElab(a) &&
            !getProperty(a.opzioni, "OggettoGenericElab").holdsObject()) {
            Variant generic(CreateObject("ORVSystem.clsGenericElab"));
            setProperty(a.opzioni, "OggettoGenericElab", generic);
            std::array<Variant, 4> args{generic, a.infoSystem, a.opzioni, ref(a.transazione)};
            call(Variant(util_), "RegistraElaborazioneGenerica", args);
        }
        // A caller that passed no parameter bag gets one filled with the defaults of the working
        // object; a bag that was passed is used as it is.
        if (!a.objectParam.holdsObject()) {
            a.objectParam.deref().assign(createInstance(kBagProgIdC));
            Variant defaults = working_->TornaParametri(a.transazione, a.infoSystem);
            std::array<Variant, 1> args{defaults};
            call(a.objectParam, "AcquisisciParametri", args);
        }
        if (c.has(azione::Valida)) {
            // Validation works on a copy of the where text, so what it writes there does not reach
            // the later phases. The other arguments are the job's own, and errors it adds do
            // count.
            Variant where = a.where.deref();
            JobArgs v{a.controlli, a.formule, a.parametri, a.transazione, a.errori, a.warning, where, a.gestVal,
                      a.infoSystem, a.opzioni, a.elabSystem, a.sql, a.objectParam, a.pianifica,
                      a.transazioneAttiva, a.warningBloccanti};
            validating_->ValidaElaborazione(v);
            if (!registraStato(c, JobStatus::Validated, false)) return;
        }
        if (c.has(azione::Accoda) && !c.has(azione::DaServer)) {
            Variant ok(false);
            std::array<Variant, 6> args{ref(a.infoSystem), ref(c.statusTr), ref(a.opzioni), ref(a.errori),
                                        Variant::nothing(), ref(ok)};
            call(bkg_, "AccodaElaborazione", args);
            if (!registraStato(c, JobStatus::Queued, false)) return;
        }
        if (c.has(azione::MultiAzienda)) {
            // Class names the options already carry win; only empty ones are filled from the
            // deliverable.
            for (auto [name, progId] : {std::pair{"ClasseElabora", d_.frame}, std::pair{"ClasseCorrelazione", d_.correlation},
                                        std::pair{"ClasseMultiAzi", d_.multiAzi}})
                if (vb::textOf(getProperty(a.opzioni, name)).empty()) letProperty(a.opzioni, name, Variant(progId));
            Variant rs = Variant::nothing(), ok(false), attiva(a.transazioneAttiva), bloccanti(a.warningBloccanti);
            // Runs on the status transaction. The flags go by value here and are not read back,
            // unlike after the reload.
            ReloadArguments args = reloadArgs(a, c.statusTr, c.azione, attiva, bloccanti, rs, ok);
            call(bkg_, "AvviaMultiAzienda", args.args());
            c.result = registraStato(c, JobStatus::MultiCompany, false);
            // The multi-company run stands in for the rest of the chain: no where clause,
            // formulas, run, print or end step follows in this call.
            return;
        }
        if (c.has(azione::ModificaWhere)) {
            working_->ModificaWhereParametri(a);
            if (!registraStato(c, JobStatus::WhereClause, false)) return;
        }
        if (c.has(azione::ModificaFormule)) {
            working_->ModificaFormuleParametri(a);
            if (!registraStato(c, JobStatus::Formulas, false)) return;
        }
        if (d_.transactionSetting) {
            // Held separately so that the undo action reaches the very object that was changed,
            // even if the argument comes to hold another one.
            Variant settingTr = a.transazione.deref();
            Variant saved = getProperty(settingTr, "ParametroTransazione");
            Variant params = createInstance(kAppParamsProgId);
            std::array<Variant, 1> args{ref(a.transazione)};
            Variant value = call(params, "ParametroTransazione", args);
            letProperty(settingTr, "ParametroTransazione", value);
            // Armed after the new value is in place, with the old one read beforehand; a failure
            // in between leaves nothing to put back.
            c.setting.arm([settingTr, saved] { letProperty(settingTr, "ParametroTransazione", saved); });
        }
        // Set before the write, so that a trace that fails here is not tried again by the closing
        // steps.
        c.preEndWritten = true;
        db_->ScriviTrace(a.transazione, kEndPre, "");
        eventi(c, "ElaborationStarted", false);
        // An error entry from an earlier phase or from a handler of the start event ends the job
        // before any elaboration, with the result still False.
        if (util_->EsistonoErrori(a.errori)) return;
        // Asked again, since the phases above have had the options in their hands since the first
        // test.
        const bool generic = genericElab(a);
        if (c.has(azione::Elabora)) {
            working_->Elabora(a);
            if (!registraStato(c, JobStatus::Run, true)) return;
            // Takes the print bit out of the caller's word as well, so the report-less branch and
            // the print test below both see it gone.
            if (vb::CBool(getProperty(a.opzioni, "OmettiStampa"))) c.clear(azione::Stampa);
        }
        if (generic) {
            Variant rs = Variant::nothing();
            std::array<Variant, 9> args{ref(a.opzioni), ref(a.transazione), a.infoSystem, ref(a.controlli),
                                        ref(a.formule), ref(a.parametri), ref(a.objectParam), a.where.deref(),
                                        ref(rs)};
            call(Variant(util_), "DopoElaborazioneGenerica", args);
        }
        // Put back before printing, so that only the elaboration runs with the special parameter.
        // After an early return or an error the same action runs in the closing steps.
        c.setting.run();
        if (!c.has(azione::Stampa) && generic && vb::textOf(getProperty(a.opzioni, "NomeReport")).empty()) {
            // The report name is lent the query description while the text is built and the
            // elaboration closed. It was empty on entry to this branch, so setting it to empty
            // afterwards restores it.
            letProperty(a.opzioni, "NomeReport", getProperty(a.opzioni, "DesQueryUte"));
            std::array<Variant, 4> t{a.infoSystem, a.opzioni, a.elabSystem, Variant(int32_t{0})};
            letProperty(a.opzioni, "TestoElaborazioneSenzaReport",
                        call(Variant(util_), "TestoElaborazioneGenericaSenzaReport", t));
            std::array<Variant, 5> e{ref(a.opzioni), ref(a.transazione), a.infoSystem, ref(a.errori), Variant("")};
            call(Variant(util_), "ChiudiElaborazioneGenericaSenzaReport", e);
            letProperty(a.opzioni, "NomeReport", Variant(""));
        }
        if (c.has(azione::Stampa)) {
            // Where, SQL and the action word go by value, so printing cannot change them for the
            // end step.
            std::array<Variant, 11> args{ref(a.transazione), ref(a.infoSystem), ref(a.opzioni), ref(a.elabSystem),
                                         ref(a.pianifica), ref(a.formule), ref(a.parametri), a.where.deref(),
                                         a.sql.deref(), c.azione.deref(), ref(a.errori)};
            call(bkg_, "StampaEsporta", args);
            std::array<Variant, 1> sys{a.elabSystem};
            const bool esito = vb::CBool(callByName(a.opzioni, "EsitoStampa", InvokeKind::PropertyGet, sys));
            // A failed print changes only which status is recorded; the job stops here only if
            // that record is refused.
            if (!registraStato(c, esito ? JobStatus::Printed : JobStatus::NotPrinted, true)) return;
        }
        if (c.has(azione::FineElabora)) {
            endStep_->FineElabora(a);
            // With an end step the last status record decides the result; without one, getting
            // this far is enough.
            c.result = registraStato(c, JobStatus::Ended, false);
        } else {
            c.result = true;
        }
    };
    run();
    // Reached after every early return too, so a job that was stopped still raises its completion
    // event. An exception in the chain skips it, and one raised here turns a True result into
    // False.
    eventi(c, "ElaborationCompleted", true);
}

// The one place where errors are caught and turned into entries. The order of the closing steps
// matters: connections close before the transaction objects are let go, and the services go last
// because the steps before still use them.
bool JobFrame::AvviaElabora(JobArgs& a, Variant& azione) {
    Call c{a, azione};
    // Each closing step runs once; a failure in one is one more entry and the next step still runs.
    auto report = [&](const ComError& e) {
        try {
            // The failure may have come before the services were opened, so the two helpers needed
            // for an entry are made on demand.
            if (!util_) util_ = create<IclsUtilitaAppMTS>(kUtilProgId);
            if (!msg_) msg_ = create<IclsMsgAppMTS>(kMsgProgId);
            appendError(*util_, *msg_, a.errori, e);
        } catch (...) {  // without the utilities no entry can be written; the result says False
        }
    };
    auto step = [&](auto&& body) {
        try {
            body();
        } catch (...) {
            report(currentError());
        }
    };
    try {
        phases(c);
    } catch (...) {
        c.result = false;
        report(currentError());
    }
    // Does nothing if the setting was already put back before printing.
    step([&] { c.setting.run(); });
    step([&] {
        if (c.cn) c.cn->close();
    });
    step([&] {
        if (c.status) c.status->close();
    });
    // The object the connection was held on goes with the argument that held it.
    c.cn.reset();
    // Both holders of the object the job ran on are dropped before the received one returns to the
    // argument.
    c.connected = Variant();
    c.received.run();
    c.statusTr = Variant();
    // Closes a failed job. It comes after the restore above, so it gets the caller's own
    // transaction and not the mirror. Its ok is not read, since the result is already False.
    step([&] {
        if (c.result || !bkg_.holdsObject()) return;
        Variant ok(false);
        std::array<Variant, 9> args{Variant::nothing(), Variant::nothing(), ref(a.transazione), ref(a.opzioni),
                                    ref(a.elabSystem), ref(a.errori), ref(a.warning), c.azione.deref(), ref(ok)};
        call(bkg_, "ChiudiConErrori", args);
    });
    voteComplete();
    step([&] {
        if (!db_) return;
        // A job that left before the end of the pre-phase gets that line now, so the trace still
        // nests: begin, begin pre, end pre, end.
        if (!c.preEndWritten) {
            c.preEndWritten = true;
            db_->ScriviTrace(a.transazione, kEndPre, "");
        }
        db_->ScriviTrace(a.transazione, kEnd, "");
    });
    // May release the database service and the utilities, which the trace step and the error
    // reports above rely on.
    c.services.run();
    return c.result;
}

}  // namespace orv::batch
