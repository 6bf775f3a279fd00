#include "masterdata/subjects/subject_filler.h"

namespace orv::masterdata {
namespace {
constexpr FillerElement kSubjectElements[] = {
    {"CA_ANAGRAFICHE", 0, true},
};
}  // namespace

const FillerData kSubjectFiller{"clsCrAnagraficheXML", "ORVBGAnag.clsCrAnagraficheXML",
                                guid("{4D7E21B9-A05C-4F38-96E1-0C8B3F5A72D4}"), "ORVBGAnag.clsCrAnagrafiche",
                                "cod_anagra", kSubjectElements};

template class XmlFiller<kSubjectFiller>;

}  // namespace orv::masterdata
