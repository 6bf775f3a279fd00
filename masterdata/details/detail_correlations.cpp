/*
 * Deletes the language rows of each text in the copies by its code alone, so rows missing from the
 * recordset go too.
 */
#include "masterdata/details/detail_correlations.h"

namespace orv::masterdata {

void TextsFrame::afterTableDeletes(Variant& tr, Variant& copies) {
    Ref<ado::Recordset> texts = rsAt(copies, 0);
    if (!texts || showsNoRow(*texts)) return;
    Ref<ado::Recordset> t = texts->Clone(-1);
    t->setFilter(ado::adFilterNone);
    for (t->MoveFirst(); !t->Eof(); t->MoveNext()) {
        // The stored code is used, so a pending edit cannot point the delete at another text.
        const Variant code = t->Fields(Variant("cod_testo")).OriginalValue();
        if (util().TestoVuoto(code)) continue;
        db().EseguiSQL(tr, "DELETE FROM CO_CLIFOR_TESTI_LN WHERE cod_testo = ?", Variant(SafeArray::of({code})));
    }
}

}  // namespace orv::masterdata
