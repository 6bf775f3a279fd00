// ORVFZRischio.clsFzRischio: the credit-risk figures of a customer. The
// suite's computation lies outside this system; the stand-in answers what the
// company database here holds of it, the customer's progressive totals
// (CO_CLIFOR_PROG of kind "C"): unpaid amount and count as stored, the risk as
// unpaid amount plus open orders, and no overdue amount (the ledger that
// would give it is not part of this system). A customer without totals has
// every figure 0.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace orv::risk {

struct IclsFzRischio : IDispatch {
    static constexpr Guid iid = guid("{C9CD888C-88EC-45A8-8E2A-0BBDE467A8F7}");
    using Base = IDispatch;

    virtual void InfoRischio(Variant& transazione, const std::string& attivita, int32_t esercizio,
                             const std::string& codice, const Variant& data, Variant& rischio, Variant& scaduto,
                             Variant& insoluti, Variant& numInsoluti) = 0;

protected:
    ~IclsFzRischio() = default;
};

class clsFzRischio final : public DispatchObject<clsFzRischio, IclsFzRischio> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{D524E2FE-E177-4BB3-B191-F64E72847070}");

    void InfoRischio(Variant& transazione, const std::string& attivita, int32_t esercizio, const std::string& codice,
                     const Variant& data, Variant& rischio, Variant& scaduto, Variant& insoluti,
                     Variant& numInsoluti) override;
};

}  // namespace orv::risk
