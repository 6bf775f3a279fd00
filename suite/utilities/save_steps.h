// The steps a correlation's save hands to the utilities around its checks and
// writes, and the extra select item of the balance texts. Stand-ins that do
// the least the callers rely on: the step before the checks only checks its
// argument; the post-save step adds no error of its own, hands back the
// caller's message service (a new ORVMsgAppMTS.clsMsgAppMTS when it had none)
// and sets its out flag False.
#pragma once

#include <string>

#include "platform/com/variant.h"

namespace orv::utilities {

// 13 when `recordsets` is neither an array nor left out.
void beforeChecks(const Variant& recordsets);

// 13 when the recordsets, the error list or the table names are not what they name.
void afterSave(const Variant& recordsets, const Variant& errori, const Variant& tabelle, Variant& messaggi, bool& flag);

// One select-list item that any select can take after a column list: a
// constant column of its own name, so it never clashes with a table's column.
std::string extraSelectItem();

// The switch of the subject synchronisation (see SincronizzazioneAnagraficaAttiva).
bool subjectSyncOn();

}  // namespace orv::utilities
