/*
 * Builds the class list from the indicator classes, then appends those for decoding, parameters
 * and field lookup; each call returns a new list by value.
 */
#include "suite/vat/field_services.h"

#include "suite/decode/decode_service.h"
#include "suite/domains/parameter_service.h"
#include "suite/indicators/indicator_service.h"
#include "suite/lookup/field_lookup.h"

namespace orv::vat {

std::vector<ClassEntry> fieldServiceEntries() {
    std::vector<ClassEntry> out = indicators::classEntries();
    out.push_back(classEntry<decode::clsDecodifiche>());
    out.push_back(classEntry<domains::clsParametriMTS>());
    out.push_back(classEntry<lookup::clsLookUpCampo>());
    return out;
}

}  // namespace orv::vat
