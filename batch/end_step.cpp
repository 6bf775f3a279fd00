#include "batch/end_step.h"

#include "suite/interfaces/connection.h"
#include "suite/interfaces/database_service.h"

namespace orv::batch {

void EndStep::FineElabora(JobArgs& a) {
    auto util = create<IclsUtilitaAppMTS>(kUtilProgId);
    auto msg = create<IclsMsgAppMTS>(kMsgProgId);
    auto db = create<IclsDB>(kDbProgId);
    Variant& tr = a.transazione;
    ConnectionScope cn(*db, tr, ConnectionScope::later);
    bool begun = false, endWritten = false;
    try {
        cn.open();
        db->ScriviTrace(tr, "FWK_STAMPE | BEGIN | FineElabora", "");
        if (!a.transazioneAttiva) {
            db->IniziaTransazione(tr);
            begun = true;
        }
        if (begun) {
            db->TerminaTransazione(tr, true);
            begun = false;
        }
        endWritten = true;
        db->ScriviTrace(tr, "FWK_STAMPE | END | FineElabora", "");
        cn.close();
        voteComplete();
    } catch (...) {
        appendError(*util, *msg, a.errori, currentError());
        if (begun) {
            try {
                db->TerminaTransazione(tr, false);
            } catch (...) {  // the entry already says why the step failed
            }
            voteAbort();
        }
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
