// What a CRM hand-over of a correlation holds for its call: the database,
// utility and message services it created in the caller's activity, the
// connection it opened and the transaction it began; its stop and end steps,
// and its failure paths (one error entry once the services exist, or the
// begun work undone and the error raised before they do); and the public
// member that a correlation offers for a prospect hand-over.
#pragma once

#include <array>
#include <optional>

#include "framework/correlation/correlation_frame.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/error_entry.h"
#include "suite/interfaces/transaction_scope.h"

namespace orv::framework {

// An object the hand-over cannot do without (91 when it is missing).
template <class T>
Ref<T> required(Variant v) {
    Ref<T> r = v.optionalObject<T>();
    if (!r) throw vbError(vberr::ObjectVariableNotSet);
    return r;
}

// The recordset a hand-over reads its current row from (424 for no object).
inline Ref<ado::Recordset> currentRowOf(const Variant& v) {
    const Variant& r = v.deref();
    if (!r.holdsObject()) throw vbError(vberr::ObjectRequired);
    return required<ado::Recordset>(r);
}

// The CRM row of `guid` read through its table object; a prospect without
// one gets a new row of the CRM defaults (`defaultsProgId`) holding the GUID.
inline Ref<ado::Recordset> prospectRowOf(IBusinessObject& table, const char* defaultsProgId, Variant& tr,
                                         const Variant& guid, const Variant& info, IclsUtilitaAppMTS& util) {
    Variant noBag = Variant::nothing();
    Ref<ado::Recordset> row = table.LeggiRecordPerChiave(tr, Variant(SafeArray::of({guid})), info, "", noBag);
    if (!row) throw vbError(vberr::ObjectVariableNotSet, "il recordset del prospect");
    if (!(row->Bof() && row->Eof())) return row;
    Variant defaults;
    {
        Variant va(CreateObject(defaultsProgId));
        std::array<Variant, 3> a{Variant::byRef(tr), info, Variant::byRef(noBag)};
        defaults = call(va, "ValoriDefault", a);
    }
    row->AddNew();
    Variant rs(row);
    util.ApplicaValoriDefault(rs, defaults, false);
    row->Fields(Variant("guid_prospect")).setValue(guid);
    return row;
}

// The services a hand-over holds for its call, the connection it opened and
// the transaction it began; its stop and end steps and its failure entry.
struct HandOver {
    Ref<IclsDB> db;
    Ref<IclsUtilitaAppMTS> util;
    Ref<IclsMsgAppMTS> msg;
    Variant& tr;
    std::optional<ConnectionScope> cn;   // once opened; every step that ends the call closes it
    std::optional<TransactionScope> tx;  // once begun or joined; every step that ends the call ends it

    explicit HandOver(Variant& t) : tr(t) {}

    // The connection opened and, unless the caller's is active, a transaction
    // begun, whose undoing votes abort on `f`.
    void begin(CorrelationFrame& f, bool attiva) {
        cn.emplace(*db, tr);
        tx.emplace(*db, tr, attiva, [&f] { f.voteAbort(); });
    }
    bool stops(const Variant& errori, const Variant& warning, bool bloccanti) const {
        return util->EsistonoErrori(errori) || (bloccanti && util->EsistonoWarning(warning));
    }
    void close() {
        if (cn) cn->close();
    }
    // The end of a call that stopped on its lists: an own transaction rolled
    // back. A refused rollback leaves it begun, so that the failure path
    // rolls back and votes no.
    void stop(CorrelationFrame& f) {
        if (tx && tx->owned()) {
            tx->end(false);
            close();
            f.voteAbort();
        } else {
            close();
            f.voteComplete();
        }
    }
    // The end of a call that went through: an own transaction committed. A
    // refused commit leaves it begun, so that the failure path votes no, as
    // for any other step that fails.
    void end(CorrelationFrame& f) {
        if (tx) tx->commit();
        close();
        f.voteComplete();
    }
    // The failure being handled as one entry of `errori`; an own transaction
    // is rolled back with a vote of abort and the connection closed. Nothing
    // is raised.
    void fail(Variant& errori, const Variant& row) {
        const ComError e = currentError();
        try {
            appendErrorEntry(*util, *msg, errori, e, row, Variant(int32_t{0}));
        } catch (...) {
        }
        // A commit that failed has rolled back already: the rollback's failure is swallowed.
        if (tx) tx->abandon();
        try {
            close();
        } catch (...) {
        }
    }
    // A failure before the error path exists: what was begun is undone, with
    // no vote, then the error goes on.
    void undoAndRaise() {
        const ComError e = currentError();
        try {
            if (tx) tx->rollback();
            close();
        } catch (...) {
        }
        throw e;
    }
    // The services created in the caller's activity, the connection opened and,
    // unless the caller owns one, a transaction begun; a failure here has no
    // error path yet: what was begun is undone and the error raised.
    void start(CorrelationFrame& f, bool attiva) {
        try {
            db = required<IclsDB>(f.createInstance("ORVDB.clsDB"));
            begin(f, attiva);
            util = required<IclsUtilitaAppMTS>(f.createInstance("ORVUtilitaAppMTS.clsUtilitaAppMTS"));
            msg = required<IclsMsgAppMTS>(f.createInstance("ORVMsgAppMTS.clsMsgAppMTS"));
        } catch (...) {
            undoAndRaise();
        }
    }
};

// A prospect hand-over as a public member of a correlation: the transaction,
// the system information, the validation state, the action (not read), the
// prospect recordset, the two lists, [attiva False], [bloccanti True], [bag].
template <class Self, class Frame>
void addProspectHandOver(Members<Self>& b, const char* name,
                         void (Frame::*handOver)(Variant&, const Variant&, Variant&, int32_t, Variant&, Variant&,
                                                 Variant&, bool, bool, Variant&)) {
    const Variant yes(true), no(false), none = Variant::nothing();
    b.method(name,
             {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"), param("a_clsGestVal"),
              param("a_enSaveAction", VarType::Long), byRefParam("a_objRSCA_PROSPECT", VarType::Object),
              byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
              optParam("a_blnTransazioneAttiva", VarType::Boolean, no),
              optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
              optByRefParam("a_objObjectParam", VarType::Object, none)},
             VarType::Empty, [handOver](Self& o, CallArgs& a) {
                 Variant tr = a[0].deref(), gestVal = a[2].deref(), prospect = a[4].deref(), errori = a[5].deref(),
                         warning = a[6].deref(), bag = a[9].deref();
                 (o.frame().*handOver)(tr, a[1].deref(), gestVal, vb::CLng(a[3].deref()), prospect, errori, warning,
                                       a[7].asBool(), a[8].asBool(), bag);
                 a[5] = errori;
                 a[6] = warning;
                 return Variant();
             });
}

}  // namespace orv::framework
