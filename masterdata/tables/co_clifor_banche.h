// clsBtCO_CLIFOR_BANCHE: the table object of CO_CLIFOR_BANCHE, the bank accounts
// of a customer or supplier, keyed by guid_banche. Before its save opens the
// connection or traps anything, every row (the caller's filter aside) holding
// the all-zero identifier gets a new GUID and a site number 0 becomes Null; a
// failure there is raised to the caller, the error list untouched.
#pragma once

#include "framework/table/table_object.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kCoCliforBanche{
    "clsBtCO_CLIFOR_BANCHE", "ORVBGAnag.clsBtCO_CLIFOR_BANCHE", "CO_CLIFOR_BANCHE", "ORVVAAnag.clsVaCO_CLIFOR_BANCHE",
    guid("{39D80D36-8244-4F6E-86B7-17C2E89D6DBC}"), guid("{6F4D3C73-8ECD-41EB-864F-7BC9941595BB}")};

// The identifier of an account not yet given one.
inline constexpr std::string_view kGuidVuoto = "{00000000-0000-0000-0000-000000000000}";

class BancheFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& c) override;

private:
    void prepareRows(SaveCall& c);
};

using clsBtCO_CLIFOR_BANCHE = TableObject<kCoCliforBanche, BancheFrame>;

}  // namespace orv::masterdata
