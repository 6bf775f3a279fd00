// The client framework's steps after a form's business save and delete.
//
// The warnings a form hands them are those its user accepted while editing
// (each question "… proseguo ugualmente ?" answered Yes). They block the
// business call, which refuses the record on them; the user's answer is the
// consent, so these steps settle them: the record is saved (or deleted) again
// with the warnings not blocking, and the warning list is emptied.
//
// The second save phase then checks that the record it hands back was
// written: a recordset of the result array that still holds pending rows
// (new, changed or deleted) was not, as when a macro turned the save into
// checks only. Each such recordset leaves one error entry, so that the form
// keeps the record and reports no save.
#pragma once

#include <cstdint>

#include "platform/com/variant.h"

namespace orv::client {

inline constexpr int32_t kRecordNonScritto = static_cast<int32_t>(0x80042001);

// The arguments of the second save phase, as the form passes them.
struct SaveCall {
    Variant& correlation;
    Variant& recordsets;
    bool attiva;
    int32_t azione;
    Variant& errori;
    Variant& warning;
    Variant& transazione;
    Variant& gestVal;
    Variant& info;
    Variant& bag;
};
// The recordset array that replaces the form's result array.
Variant secondaFaseSalvataggio(SaveCall c);

// The after-delete step: a delete refused on accepted warnings is made again without them blocking.
void dopoCancellazione(Variant& correlation, Variant& recordsets, bool attiva, Variant& errori, Variant& warning,
                       Variant& transazione, Variant& info, Variant& bag);

void verificaScrittura(const Variant& recordsets, Variant& errori);

}  // namespace orv::client
