#include "batch/end_step.h"

#include "suite/db/database_service.h"

namespace orv::batch {

void EndStep::FineElabora(JobArgs& a) {
    auto util = create<IclsUtilitaAppMTS>(kUtilProgId);
    auto msg = create<IclsMsgAppMTS>(kMsgProgId);
    auto db = create<IclsDB>(kDbProgId);
    Variant& tr = a.transazione;
    int32_t mode = 0;
    bool opened = false, begun = false, endWritten = false;
    try {
        mode = db->ApriCn(tr, "");
        opened = true;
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
        opened = false;
        db->ChiudiCn(tr, mode);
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
            if (opened) db->ChiudiCn(tr, mode);
        } catch (...) {
        }
    }
}

}  // namespace orv::batch
