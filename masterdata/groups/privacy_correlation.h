// clsCrConsPrivacy: the privacy-consent types, one row of CA_PRIVACY_CONS per
// record, read by its code, with no joins. The frame of groups_frame.h with no
// detail-key copy and without the application utilities' step after a save
// and after a delete.
#pragma once

#include <string_view>

#include "framework/correlation/correlation_object.h"
#include "masterdata/groups/groups_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

namespace privacy_data {
inline constexpr CorrelationTable kTables[] = {
    {"CA_PRIVACY_CONS", "ORVBGAnag.clsBtCA_PRIVACY_CONS", " FROM CA_PRIVACY_CONS AS CA_PRIVACY_CONS ",
     " WHERE CA_PRIVACY_CONS.cod_privacy_cons= ? ", {}, "cod_privacy_cons"},
};
}  // namespace privacy_data

inline constexpr CorrelationDescriptor kConsPrivacy{"clsCrConsPrivacy",
                                                    "ORVBGAnag.clsCrConsPrivacy",
                                                    "CAGSPRIV",
                                                    "ORVVAAnag.clsVcConsPrivacy",
                                                    privacy_data::kTables,
                                                    guid("{6232EEDA-F94F-4A76-975E-FE3DBC20DAB0}"),
                                                    guid("{4A4BE16E-D20B-4A17-8129-2B13A5877CF6}")};

class PrivacyFrame : public GroupsFrame {
public:
    explicit PrivacyFrame(const CorrelationDescriptor& d) : GroupsFrame(d, {}) {}

protected:
    bool runsStepAfterSaving() const noexcept override { return false; }
};

using clsCrConsPrivacy = Correlation<kConsPrivacy, PrivacyFrame>;

}  // namespace orv::masterdata
