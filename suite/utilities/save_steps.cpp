#include "suite/utilities/save_steps.h"

#include "platform/com/com_error.h"
#include "platform/settings/settings.h"
#include "suite/messages/message_service.h"
#include "suite/utilities/error_list.h"
#include "suite/utilities/value_tests.h"

namespace orv::utilities {
namespace {

void requireArray(const Variant& v, const char* what) {
    const Variant& d = v.deref();
    if (d.isBlank() || d.isArray()) return;
    throw vbError(vberr::TypeMismatch, std::string(what) + " is not an array: " + d.typeName());
}

}  // namespace

void beforeChecks(const Variant& recordsets) { requireArray(recordsets, "the recordset array"); }

void afterSave(const Variant& recordsets, const Variant& errori, const Variant& tabelle, Variant& messaggi,
               bool& flag) {
    requireArray(recordsets, "the recordset array");
    requireArray(tabelle, "the table names");
    (void)entryCount(errori);  // 13 for a value that is not a list
    if (isAbsent(messaggi)) messaggi.assign(Variant(make<clsMsgAppMTS>()));
    flag = false;
}

std::string extraSelectItem() { return "0 AS num_campi_aggiuntivi"; }

bool subjectSyncOn() {
    return settings::GetSetting("ORV Software\\ORVUtilitaAppMTS", "Anagrafica", "SincronizzazioneAnagrafica", "0") ==
           "1";
}

}  // namespace orv::utilities
