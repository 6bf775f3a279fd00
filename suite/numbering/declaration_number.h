// ORVBGProgr.clsCrProgrDicInt: the yearly progressive numbers of declarations
// of intent, one counter per kind of party (ind_clifor) and year (num_anno),
// kept in CO_PROGNUM under the name "CO_DICH_INT|<kind>|<year>" and drawn
// inside the caller's transaction. A row without a number (0) gets the next
// one; a row that has one keeps it and the counter is moved up to it. Failures
// are appended to the caller's error list; the number given then comes back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "suite/interfaces/declaration_number.h"

namespace orv::numbering {

class clsCrProgrDicInt final : public DispatchObject<clsCrProgrDicInt, IclsCrProgrDicInt> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{00AEE872-E807-4501-AAF3-D96D23EC900F}");

    int32_t NumeroDichiarazione(const Variant& chiave, int32_t numero, Variant& transazione, Variant& errori,
                                const Variant& opzione) override;
};

// The CO_PROGNUM counter of a kind and year ("CO_DICH_INT|C|2024"); raises 13
// for a key that is not [kind, year] and 5 for an empty kind or a year out of 1..9999.
std::string declarationCounter(const Variant& chiave);

}  // namespace orv::numbering
