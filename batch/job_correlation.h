// What the job correlations of both batch deliverables share: the services
// held from construction, the controls and parameters bags with their
// required-name lists, the two validations, RitornaInterfaccia, the where and
// formula members that change nothing, and the public members that forward to
// the interface (those that validate or hand out bags vote complete after).
// A job supplies its controls table, its ProgID and its run.
#pragma once

#include <span>
#include <string_view>

#include "batch/batch_object.h"
#include "batch/deliverable.h"
#include "batch/job_contract.h"
#include "batch/job_members.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/control_key.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/transaction_scope.h"

namespace orv::batch {

using Control = ControlKey;

class JobCorrelation : public BatchObject {
public:
    JobCorrelation(std::string_view progId, std::span<const Control> controls);
    virtual ~JobCorrelation() = default;

    bool ValidaElaborazione(JobArgs& a);
    void ModificaInvariati(JobArgs& a);  // ModificaWhereParametri and ModificaFormuleParametri
    Variant TornaParametri();
    Variant TornaControlli();
    Variant ValidaParametriObbligatori(const Variant& objectParam);
    Variant ValidaControlliObbligatori(const Variant& controlli);

protected:
    // Writes the job's BEGIN line, opens the connection, begins a transaction
    // unless the caller's is active, runs `work`, ends the transaction as the
    // arrays say (commit without errors and without blocking warnings), writes
    // the END line and closes. A failure is one entry, the own transaction
    // rolled back with a vote of abort. The result is False in every case.
    // With `endFirst` the transaction is ended before `work` (a job that writes nothing).
    template <class Work>
    bool runInTransaction(JobArgs& a, Work&& work, bool endFirst = false);
    // Ends an own transaction as the arrays say; a failing end leaves it to be undone.
    bool endTransaction(JobArgs& a, TransactionScope& tx);

    IclsUtilitaAppMTS& util() { return *util_; }
    IclsMsgAppMTS& msg() { return *msg_; }
    IclsDB& db() { return *db_; }

private:
    std::string_view progId_;
    std::span<const Control> controls_;
    Ref<IclsUtilitaAppMTS> util_;
    Ref<IclsMsgAppMTS> msg_;
    Ref<IclsDB> db_;
};

template <class Work>
bool JobCorrelation::runInTransaction(JobArgs& a, Work&& work, bool endFirst) {
    Variant& tr = a.transazione;
    constexpr const char* kBegin = "FWK_STAMPE | BEGIN | ICorrelationElabBaseBKG_Elabora";
    constexpr const char* kEnd = "FWK_STAMPE | END | ICorrelationElabBaseBKG_Elabora";
    ConnectionScope cn(*db_, tr, ConnectionScope::later);
    TransactionScope tx(*db_, tr, a.transazioneAttiva, [this] { voteAbort(); }, TransactionScope::later);
    try {
        db_->ScriviTrace(tr, kBegin, "");
        cn.open();
        tx.begin();
        if (!endFirst) work();
        endTransaction(a, tx);
        if (endFirst) work();
        db_->ScriviTrace(tr, kEnd, "");
        cn.close();
        voteComplete();
    } catch (...) {
        // The entry first: it already says why the run stopped when the rollback fails too.
        appendError(*util_, *msg_, a.errori, currentError());
        tx.abandon();
        try {
            db_->ScriviTrace(tr, kEnd, "");
        } catch (...) {
        }
        try {
            cn.close();
        } catch (...) {
        }
    }
    return false;
}

// The nine members of ICorrelationElabBaseBKG on the public interface of T.
template <class T>
Members<T>& correlationMembers(Members<T>& m) {
    auto tr = [] { return byRefParam("a_objTransazione"); };
    std::vector<ParamInfo> bagP{tr(), param("a_objInfoSystem")};
    std::vector<ParamInfo> checkP{tr(), param("a_objInfoSystem"), byRefParam("a_objObjectParam"),
                                  param("a_objElabOpzioni"), param("a_objElabSystem"),
                                  optByRefParam("a_objElabPianifica", VarType::Variant, Variant::nothing())};
    m.method("ValidaElaborazione", jobParams(false), VarType::Boolean, [](T& o, CallArgs& a) {
        CallSlots s;
        JobArgs j = jobArgs(a, s);
        bool r = o.ValidaElaborazione(j);
        o.job().voteComplete();
        return Variant(r);
    });
    m.method("Elabora", jobParams(true), VarType::Boolean, [](T& o, CallArgs& a) {
        CallSlots s;
        JobArgs j = jobArgs(a, s);
        return Variant(o.Elabora(j));
    });
    m.method("ModificaWhereParametri", whereParams("a_strWhere"), VarType::Empty, [](T& o, CallArgs& a) {
        CallSlots s;
        JobArgs j = whereArgs(a, s, false);
        o.ModificaWhereParametri(j);
        return Variant();
    });
    m.method("ModificaFormuleParametri", whereParams("a_colFormule"), VarType::Empty, [](T& o, CallArgs& a) {
        CallSlots s;
        JobArgs j = whereArgs(a, s, true);
        o.ModificaFormuleParametri(j);
        return Variant();
    });
    m.method("RitornaInterfaccia",
             {param("a_strNomeInterfaccia", VarType::String), param("a_objElabOpzioni"), param("a_objElabSystem"),
              optParam("a_objObjectParam"), optParam("a_objElabPianifica")},
             VarType::Object, [](T& o, CallArgs& a) { return o.RitornaInterfaccia(a[0].asString(), a[1], a[2], a[3], a[4]); });
    m.method("TornaParametri", bagP, VarType::Object, [](T& o, CallArgs& a) {
        Variant r = o.TornaParametri(a[0], a[1]);
        o.job().voteComplete();
        return r;
    });
    m.method("ValidaParametriObbligatori", checkP, VarType::Variant, [](T& o, CallArgs& a) {
        Variant r = o.ValidaParametriObbligatori(a[0], a[1], a[2], a[3], a[4], a[5]);
        o.job().voteComplete();
        return r;
    });
    m.method("TornaControlli", bagP, VarType::Object, [](T& o, CallArgs& a) {
        Variant r = o.TornaControlli(a[0], a[1]);
        o.job().voteComplete();
        return r;
    });
    m.method("ValidaControlliObbligatori", checkP, VarType::Variant, [](T& o, CallArgs& a) {
        Variant r = o.ValidaControlliObbligatori(a[0], a[1], a[2], a[3], a[4], a[5]);
        o.job().voteComplete();
        return r;
    });
    return m;
}

// The interface members of a job correlation class over its job `J` (a JobCorrelation with Elabora).
template <class Self, class J>
class JobCorrelationClass : public DispatchObject<Self, ICorrelationElabBaseBKG, complus::ObjectControl> {
public:
    J& job() { return job_; }
    bool ValidaElaborazione(JobArgs& a) override { return job_.ValidaElaborazione(a); }
    bool Elabora(JobArgs& a) override { return job_.Elabora(a); }
    void ModificaWhereParametri(JobArgs& a) override { job_.ModificaInvariati(a); }
    void ModificaFormuleParametri(JobArgs& a) override { job_.ModificaInvariati(a); }
    Variant RitornaInterfaccia(const std::string& nome, const Variant&, const Variant&, const Variant&,
                               const Variant&) override {
        if (nome != "ICorrelationElabBaseBKG") return Variant::nothing();
        return Variant(Ref<ICorrelationElabBaseBKG>(this));
    }
    Variant TornaParametri(Variant&, const Variant&) override { return job_.TornaParametri(); }
    Variant ValidaParametriObbligatori(Variant&, const Variant&, Variant& objectParam, const Variant&, const Variant&,
                                       const Variant&) override {
        return job_.ValidaParametriObbligatori(objectParam);
    }
    Variant TornaControlli(Variant&, const Variant&) override { return job_.TornaControlli(); }
    Variant ValidaControlliObbligatori(Variant&, const Variant&, Variant& objectParam, const Variant&, const Variant&,
                                       const Variant&) override {
        return job_.ValidaControlliObbligatori(objectParam);
    }
    void Activate() override { job_.activate(); }
    void Deactivate() override { job_.deactivate(); }
    bool CanBePooled() override { return false; }

private:
    J job_;
};

}  // namespace orv::batch
