#include "masterdata/subjects/subject_filler.h"

#include "masterdata/subjects/subject_tables.h"
#include "masterdata/tables/ca_anagrafiche_sto.h"
#include "platform/com/vb.h"

namespace orv::masterdata {

using namespace orv::framework;
namespace {
// The open period (ending 31/12/3000) is the save's own, made from the
// subject's start date; a closed one is history the save cannot rebuild.
bool closedPeriod(const Variant& end) { return !vb::textOf(end).empty() && vb::CDate(end).serial < kFineTempi.serial; }

constexpr FillerElement kSubjectElements[] = {
    {"CA_ANAGRAFICHE", 0, true},
    // Closed history periods, each found by the owner's keys (subject and start).
    {"CA_ANAGRAFICHE_STO", 1, false, false, {}, nullptr, false, "dat_fine_validita", closedPeriod},
    // A contact is found by the owner's keys (subject and guid_contatto).
    {"CA_CONTATTI", 2, false},
    // The owner has no key list for delegations: an update finds each by the
    // key of its rows in the record, so a delegation the record holds is
    // changed, not added twice.
    {"CA_DELEG_INTRA", 3, false},
};
}  // namespace

const FillerData kSubjectFiller{"clsCrAnagraficheXML", "ORVBGAnag.clsCrAnagraficheXML",
                                guid("{4D7E21B9-A05C-4F38-96E1-0C8B3F5A72D4}"), "ORVBGAnag.clsCrAnagrafiche",
                                "cod_anagra", kSubjectElements, subject_data::kRecord};


}  // namespace orv::masterdata

template class orv::framework::XmlFiller<orv::masterdata::kSubjectFiller>;
