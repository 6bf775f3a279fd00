#include "masterdata/subjects/subject_filler.h"

namespace orv::masterdata {
namespace {
constexpr FillerElement kSubjectElements[] = {
    {"CA_ANAGRAFICHE", 0, true},
    // A contact is found by the owner's keys (subject and guid_contatto).
    {"CA_CONTATTI", 2, false},
    // The owner has no key list for delegations: an update finds each by its
    // own key, so a delegation the record holds is changed, not added twice.
    {"CA_DELEG_INTRA", 3, false, false, {}, nullptr, "cod_anagra data_invio", "V D"},
};
}  // namespace

const FillerData kSubjectFiller{"clsCrAnagraficheXML", "ORVBGAnag.clsCrAnagraficheXML",
                                guid("{4D7E21B9-A05C-4F38-96E1-0C8B3F5A72D4}"), "ORVBGAnag.clsCrAnagrafiche",
                                "cod_anagra", kSubjectElements};

template class XmlFiller<kSubjectFiller>;

}  // namespace orv::masterdata
