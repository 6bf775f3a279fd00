/*
 * Runs an empty transaction between two trace lines and turns an exception inside the try into an
 * entry in the job's error list.
 */
#include "batch/end_step.h"

#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/transaction_scope.h"

namespace orv::batch {

void EndStep::FineElabora(JobArgs& a) {
    auto util = create<IclsUtilitaAppMTS>(kUtilProgId);
    auto msg = create<IclsMsgAppMTS>(kMsgProgId);
    auto db = create<IclsDB>(kDbProgId);
    Variant& tr = a.transazione;
    // Both scopes are declared outside the try but opened inside it, so the catch block can still
    // abandon the one and close the other.
    ConnectionScope cn(*db, tr, ConnectionScope::later);
    TransactionScope tx(*db, tr, a.transazioneAttiva, [this] { voteAbort(); }, TransactionScope::later);
    bool endWritten = false;
    try {
        cn.open();
        db->ScriviTrace(tr, "FWK_STAMPE | BEGIN | FineElabora", "");
        tx.begin();
        tx.commit();
        // Set before the END line is written, so a failure in that write or in the close doesn't
        // make the handler write it again.
        endWritten = true;
        db->ScriviTrace(tr, "FWK_STAMPE | END | FineElabora", "");
        cn.close();
        voteComplete();
    } catch (...) {
        // The entry first: it already says why the step failed when the rollback fails too.
        appendError(*util, *msg, a.errori, currentError());
        tx.abandon();
        try {
            if (!endWritten) db->ScriviTrace(tr, "FWK_STAMPE | END | FineElabora", "");
        } catch (...) {
        }
        try {
            cn.close();
        } catch (...) {
        }
    }
}

}  // namespace orv::batch
