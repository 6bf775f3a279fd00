// Rules and recordset tests that several table objects share: the status
// table stamped beside cod_stato_lib, the transfer marking under installation
// setting 32, and the pending-rows clone they walk.
#pragma once

#include <string_view>

#include "platform/ado/recordset.h"
#include "suite/interfaces/utility_service.h"

namespace orv::framework {

// Neither a row nor a position: BOF and EOF at once.
inline bool showsNoRow(ado::Recordset& rs) { return rs.Bof() && rs.Eof(); }
// A VB comparison that answered True (Null answers nothing).
inline bool isTrue(const Variant& v) { return v.type() == VarType::Boolean && v.asBool(); }

// The pending rows of the caller's recordset, whatever its own filter shows.
Ref<ado::Recordset> pendingClone(ado::Recordset& rs);

// cod_tabella of the current row: `table` when cod_stato_lib holds a value, Null when it is empty.
void stampStatusTable(IclsUtilitaAppMTS& util, ado::Recordset& rs, std::string_view table);

// Under installation setting 32 (ModalitaOperativa of `info`): every pending
// row not deleted whose ind_stato_trasf is "R" or "F" becomes "M", or "I" when
// `codeColumn` had no value as read (a row added since). No pending row: nothing.
void markTransfer(IclsUtilitaAppMTS& util, const Variant& info, ado::Recordset& rs, std::string_view codeColumn);

}  // namespace orv::framework
