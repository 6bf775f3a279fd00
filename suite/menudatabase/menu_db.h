// ORVMenuDB.clsMenuDB, the menu database: a stored procedure of the company
// database run by name inside the caller's transaction (the database
// service's procedure registry), with input values and directions, result
// Nothing; and the queries on the menu's system tables (ApriRsSistema) and on
// the company tables (ApriRsAzienda), which both live in the company database
// here: an updatable recordset, "?" markers bound to the values, on the
// caller's connection (opened and closed around the read when it was closed),
// also under the name EseguiQuery; the trace lines of the print/processing
// forms (ScriviTrace, to SY_TRACE), a configuration's own query on a
// connection that refuses every write (ApriRsSolaLettura), and their multi-company check
// (VerificaMultiAzienda), which refuses when the company database has its
// multi-company module switched off: SY_MODULI_ATTIVI's row "MULTIAZIENDA"
// with flg_attivo "0".
#pragma once

#include "platform/com/dispatch.h"

namespace orv {

class clsMenuDB final : public DispatchObject<clsMenuDB, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv
