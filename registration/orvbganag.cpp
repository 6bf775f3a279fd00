// libORVBGAnag.so: the master-data library's classes and the three exports
// that register them and hand out their class factories.
#include "masterdata/customers/customer_correlation.h"
#include "masterdata/groups/carrier_correlation.h"
#include "masterdata/groups/carrier_filler.h"
#include "masterdata/groups/group_correlation.h"
#include "masterdata/groups/privacy_correlation.h"
#include "masterdata/customers/customer_filler.h"
#include "masterdata/details/bank_correlation.h"
#include "masterdata/details/detail_correlations.h"
#include "masterdata/sites/site_correlation.h"
#include "masterdata/sites/site_filler.h"
#include "masterdata/sites/subject_sites_correlation.h"
#include "masterdata/subjects/subject_correlation.h"
#include "masterdata/tables/ca_anagrafiche.h"
#include "masterdata/tables/ca_anagrafiche_sto.h"
#include "masterdata/tables/ca_sedi.h"
#include "masterdata/tables/co_clifor.h"
#include "masterdata/tables/co_clifor_banche.h"
#include "masterdata/tables/co_dich_int.h"
#include "masterdata/tables/plain_members.h"
#include "masterdata/subjects/subject_filler.h"
#include "platform/com/module.h"

namespace {
using namespace orv::masterdata;
const orv::Module kModule{
    orv::classEntry<clsBtCO_VETTORI>(),       orv::classEntry<clsBtCO_VETTORI_MEZ>(),
    orv::classEntry<clsBtCO_GRUCLIFOR>(),     orv::classEntry<clsBtCO_GRUCLIFOR_PDC>(),
    orv::classEntry<clsBtCO_SEDI_AGE>(),      orv::classEntry<clsBtCA_PRIVACY_CONS>(),
    orv::classEntry<clsBtCA_DELEG_INTRA>(),   orv::classEntry<clsBtCA_ANAGRAFICHE>(),
    orv::classEntry<clsBtCA_ANAGRAFICHE_STO>(), orv::classEntry<clsBtCA_SEDI>(),
    orv::classEntry<clsCrAnagrafiche>(),      orv::classEntry<clsCrCliFor>(),
    orv::classEntry<clsCrCliForXML>(),
    orv::classEntry<clsCrAnagraficheXML>(),
    orv::classEntry<clsCrSedi>(),             orv::classEntry<clsCrSediXML>(),
    orv::classEntry<clsCrSediDiverse>(),
    orv::classEntry<clsBtCO_CLIFOR>(),        orv::classEntry<clsBtCO_CLIFOR_PIACONT>(),
    orv::classEntry<clsBtCO_CLIFOR_SALDI_V>(), orv::classEntry<clsBtCO_CLIFOR_ESER>(),
    orv::classEntry<clsBtCO_CLIFOR_PROG>(),   orv::classEntry<clsBtCO_DICH_INT>(),
    orv::classEntry<clsBtCO_CLIFOR_BANCHE>(), orv::classEntry<clsBtCO_CLIFOR_TESTI>(),
    orv::classEntry<clsBtCO_CLIFOR_TESTI_LN>(), orv::classEntry<clsBtDT_CLIFOR_CORR>(),
    orv::classEntry<clsBtCO_CLIFOR_EMAIL>(),
    orv::classEntry<clsCrCliForTesti>(),      orv::classEntry<clsCrCliforDett>(),
    orv::classEntry<clsCrCliforMail>(),       orv::classEntry<clsCrCliForBanca>(),
    orv::classEntry<clsCrVettori>(),          orv::classEntry<clsCrVettoriXML>(),
    orv::classEntry<clsCrConsPrivacy>(),      orv::classEntry<clsCrGruCliFor>(),
};
}  // namespace

extern "C" int32_t DllRegisterServer() { return kModule.registerServer(); }
extern "C" int32_t DllUnregisterServer() { return kModule.unregisterServer(); }
extern "C" int32_t DllGetClassObject(const orv::Guid* c, const orv::Guid* i, void** o) {
    return kModule.getClassObject(c, i, o);
}
