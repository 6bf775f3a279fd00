// The client-side services that the user components' forms take from the
// suite, as small stand-ins under their ProgIDs:
//   ORVClientApp.clsLibraries      the Libraries object: the session's services by key
//   ORVClientApp.clsClientApp      the client framework: after-read/new/save/delete
//                                  steps (they hand the record back as it came; the
//                                  second save phase checks it was written, save_phase.h),
//                                  error lists and file choices through the answer source,
//                                  the document dialog and archive views (archive_services.h)
//   ORVClientApp.clsPuntatoreMouse the hourglass of one operation, shown on a
//                                  form and restored on request (its release
//                                  leaves the form's pointer as it stands)
//   ORVClientApp.clsRegistryUtil   per-user registry values (platform settings)
//   ORVClientApp.clsUtilitaClient  the general and application utilities the forms call
//   ORVClient.clsClient            trace lines, the product icon, static formatting,
//                                  the application parameters
//   ORVURDefOper.clsUrDefault      applies a user's SY_DEFUTE_SUBVOCE values to a new record
// and recording stand-ins, which keep the calls they receive (Chiamate) and do
// nothing else: the print launcher ORVAvvioStampaElab.clsAvvioStampaElab, the
// query builder ORVQueryBuilder.clsUsQueryWizard, the lookup ORVLookUp.clsLookUp,
// and the telephone call ORVUrVoip.clsUrVoip (it refuses a call without a
// number). The macro activator is in suite/macro/; the printer-settings object
// ORVClientApp.clsImpostazioniStampa in printer_settings.h.
#pragma once

#include <vector>

#include "platform/com/module.h"

namespace orv::client {

// One module entry per class above.
std::vector<ClassEntry> classEntries();

}  // namespace orv::client
