// Declaration-of-intent numbers: a counter name made from the key, then the
// counter store of CO_PROGNUM.
#include "suite/numbering/declaration_number.h"

#include "platform/com/vb.h"
#include "suite/numbering/counter_store.h"

namespace orv::numbering {
namespace {
constexpr const char* kSource = "ORVBGProgr.clsCrProgrDicInt.NumeroDichiarazione";
}

// Turns the key into one counter name, so each kind and year counts separately: ["C", 2024] gives
// "CO_DICH_INT|C|2024". Changing this format would start new counters at 1.
std::string declarationCounter(const Variant& chiave) {
    const Variant& k = chiave.deref();
    if (!k.isArray() || k.asArray().dims() != 1 || k.asArray().size() != 2)
        throw vbError(vberr::TypeMismatch, "the key of a declaration number must be the array [ind_clifor, num_anno]",
                      kSource);
    // Elements are taken relative to the lower bound, so arrays based at 0 or 1 both work.
    const SafeArray& a = k.asArray();
    const Variant& kind = a.at(a.lbound()).deref();
    const Variant& year = a.at(a.lbound() + 1).deref();
    // Null and Empty are sorted out before the conversion, and trimming lets " C " and "C" share
    // one counter.
    std::string tipo = kind.isNull() || kind.isEmpty() ? std::string() : vb::Trim(vb::CStr(kind));
    if (tipo.empty()) throw vbError(vberr::InvalidCall, "the key of a declaration number has no kind (ind_clifor)", kSource);
    if (year.isNull() || year.isEmpty() || !vb::IsNumeric(year))
        throw vbError(vberr::InvalidCall, "the key of a declaration number has no year (num_anno)", kSource);
    // Going through a number makes the text "2024" and the value 2024 yield the same name.
    int32_t anno = vb::CLng(year);
    if (anno < 1 || anno > 9999)
        throw vbError(vberr::InvalidCall, "the year of a declaration number is out of range (" + std::to_string(anno) + ")",
                      kSource);
    return "CO_DICH_INT|" + tipo + "|" + std::to_string(anno);
}

int32_t clsCrProgrDicInt::NumeroDichiarazione(const Variant& chiave, int32_t numero, Variant& transazione,
                                              Variant& errori, const Variant&) {
    try {
        // The field stays empty because CO_PROGNUM is not kept per field. The key is checked
        // before the number, so a bad key is reported first.
        return takeNumber(transazione, kCoProgNum, {declarationCounter(chiave), {}}, numero);
    } catch (...) {
        // A failure becomes an entry in errori and the requested number is returned unchanged. For
        // a request of 15 the result is 15 either way, so callers must look at errori to tell. An
        // errori that is not a list still raises from here.
        reportFailure(errori, kSource);
        return numero;
    }
}

const ClassInfo& clsCrProgrDicInt::classInfo() {
    using T = clsCrProgrDicInt;
    static const ClassInfo info =
        Members<T>("clsCrProgrDicInt", "ORVBGProgr.clsCrProgrDicInt", clsid, IclsCrProgrDicInt::iid)
            .method("NumeroDichiarazione",
                    {param("a_avntChiave"), param("a_lngNumero", VarType::Long), byRefParam("a_objTransazione"),
                     byRefParam("a_avntErrori"), optParam("a_vntOpzione")},
                    VarType::Long,
                    [](T& o, CallArgs& a) {
                        return Variant(o.NumeroDichiarazione(a[0], a[1].asLong(), a[2], a[3], a[4]));
                    })
            .build();
    return info;
}

}  // namespace orv::numbering
