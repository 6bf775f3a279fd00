// libORVSuite.so: the suite's stand-in classes and the three exports that
// register them and hand out their class factories.
#include "platform/com/module.h"
#include "suite/accounting/coges_clifor.h"
#include "suite/appparams/app_parameters.h"
#include "suite/background/utilita_bkg.h"
#include "suite/incomeutils/util_redditi.h"
#include "suite/deferredvat/docivat_table.h"
#include "suite/menudatabase/menu_db.h"
#include "suite/webprint/formula.h"
#include "suite/risk/credit_risk.h"
#include "suite/db/db_service.h"
#include "suite/db/transaction.h"
#include "suite/utilities/application_utilities.h"
#include "suite/cache/object_cache.h"
#include "suite/client/client_services.h"
#include "suite/client/job_launch.h"
#include "suite/macro/macro_activator.h"
#include "suite/crm/crm_tables.h"
#include "suite/messages/message_service.h"
#include "suite/params/parameter_bag.h"
#include "suite/print/report_printer.h"
#include "suite/secondsystem/second_system.h"
#include "suite/system/info_system.h"
#include "suite/system/elab_opzioni.h"
#include "suite/rights/rights_object.h"
#include "suite/rights/user_profiles.h"
#include "suite/plugins/plugin_manager.h"
#include "suite/events/event_manager.h"
#include "suite/validation/validator_classes.h"
#include "suite/vat/field_services.h"
#include "suite/vat/vat_correlation.h"
#include "suite/numbering/declaration_number.h"
#include "suite/numbering/progressive_number.h"
#include "suite/xmlmanager/recordset_writer.h"
#include "suite/xmlmanager/xml_parser.h"
#include "suite/xmlmanager/xml_utility.h"

namespace {
// The validators share one implementation per kind: their entries come as one list.
const orv::Module kModule({orv::classEntry<orv::db::clsDB>(), orv::classEntry<orv::db::clsTransazione>(),
    orv::classEntry<orv::utilities::clsUtilitaAppMTS>(), orv::classEntry<orv::utilities::clsUtilitaMTS>(),
    orv::classEntry<orv::clsObjectCacheFactory>(), orv::classEntry<orv::clsMsgAppMTS>(),
    orv::classEntry<orv::clsMsgMTS>(), orv::classEntry<orv::clsParametriManager>(),
    orv::classEntry<orv::clsInfoSystem>(), orv::classEntry<orv::clsElabOpzioni>(),
    orv::classEntry<orv::clsGenericArchive>(),
    orv::classEntry<orv::crm::clsbtCA_PROSPECT>(), orv::classEntry<orv::crm::clsbtCO_PROSPECT>(),
    orv::classEntry<orv::crm::clsBtCA_CONTATTI>(), orv::classEntry<orv::secondsystem::clsK7DXml>(),
    orv::classEntry<orv::secondsystem::Server>(), orv::classEntry<orv::secondsystem::ImportSoggetti>(),
    orv::classEntry<orv::rights::clsAbilitazioniProfiliUtenti>(),
    orv::classEntry<orv::rights::clsProfiliUtenti>(), orv::classEntry<orv::plugins::clsCorrelation>(),
    orv::classEntry<orv::events::clsManager>(), orv::classEntry<orv::events::clsListaEventi>(),
    orv::classEntry<orv::numbering::clsBtCA_PROGNUM>(), orv::classEntry<orv::numbering::clsBtCO_PROGNUM>(),
    orv::classEntry<orv::numbering::clsCrProgrDicInt>(),
    orv::classEntry<orv::background::clsUtilitaBKG>(), orv::classEntry<orv::clsFormula>(),
    orv::classEntry<orv::clsParametriAppMTS>(), orv::classEntry<orv::deferredvat::clsBtCG_DOCIVAT_CO>(),
    orv::classEntry<orv::xmlmanager::clsXmlParser>(), orv::classEntry<orv::xmlmanager::clsXmlUtility>(),
    orv::classEntry<orv::xmlmanager::XmlRecordsetWriter>(), orv::classEntry<orv::accounting::clsCoGesCliFor>(),
    orv::classEntry<orv::risk::clsFzRischio>(), orv::classEntry<orv::vat::clsBtCA_IVA>(),
    orv::classEntry<orv::vat::clsCrIva>()},
    [] {
        std::vector<orv::ClassEntry> more = orv::validation::classEntries();
        for (const orv::ClassEntry& e : orv::client::classEntries()) more.push_back(e);
        for (const orv::ClassEntry& e : orv::macro::classEntries()) more.push_back(e);
        for (const orv::ClassEntry& e : orv::vat::fieldServiceEntries()) more.push_back(e);
        more.push_back(orv::classEntry<orv::clsMenuDB>());  // the menu database, queries and procedures
        more.push_back(orv::classEntry<orv::print::clsUtilitaStampe>());
        for (const orv::ClassEntry& e : orv::client::launch::classEntries()) more.push_back(e);
        for (const orv::ClassEntry& e : orv::incomeutils::classEntries()) more.push_back(e);
        return more;
    }());
}

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* c, const orv::Guid* i, void** o) {
    return kModule.getClassObject(c, i, o);
}
