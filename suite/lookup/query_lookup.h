// ORVLookUp.clsLookUp: the lookup a maintenance form runs the query of its
// toolbar's combo through. The form hands it itself (Inizializza), the query's
// number with its transaction (ImpostaQuery) and its Libraries
// (ImpostaLibraries); Avvia reads the query's definition from SY_QUERY_VOCE,
// runs it and lets the user choose a row through the answer source (a
// question of kind "lookup" titled with the query's description, whose text
// lists the rows, "N: value - value ...", answered with the row's number
// from 1, or 0 for none). Then it hands the chosen row's key back to the
// form's LanciaQueryComboToolbarPost (an empty key when none was chosen, so
// that the form is enabled again in every case): the values of the key
// columns of the table the query reads (the first table after FROM, by the
// catalogue), or the row's first value when the query does not list them.
// A query number without a definition is refused with its Italian text.
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace orv::lookup {

class clsLookUp final : public DispatchObject<clsLookUp, IDispatch> {
public:
    static const ClassInfo& classInfo();

    void Avvia();

private:
    Variant form_ = Variant::nothing(), transazione_ = Variant::nothing(), libraries_ = Variant::nothing();
    int32_t query_ = 0;
};

}  // namespace orv::lookup
