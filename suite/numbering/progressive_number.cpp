// The two counter services: one counter store, told apart by the table their
// counters live in and by the form of the answer (text or number).
#include "suite/numbering/progressive_number.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/com/vb.h"
#include "suite/numbering/counter_store.h"

namespace orv::numbering {
namespace {

constexpr const char* kCaSource = "ORVBGProgr.clsBtCA_PROGNUM.ProssimoNumero";
constexpr const char* kCoSource = "ORVBGProgr.clsBtCO_PROGNUM.ProssimoNumero";

bool sizeGiven(const Variant& dimensione) {
    const Variant& d = dimensione.deref();
    return !d.isBlank();
}

// The width of a drawn number: the size asked, at most kCodeWidth.
int32_t answerWidth(const Variant& dimensione) {
    const Variant& d = dimensione.deref();
    if (!sizeGiven(d)) return kCodeWidth;
    int32_t w = vb::CLng(d);
    if (w < 1) throw vbError(vberr::InvalidCall, "the size of the answer must be at least 1 (" + std::to_string(w) + ")");
    return std::min(w, kCodeWidth);
}

std::string zeroPadded(int32_t n, int32_t width) {
    std::string digits = std::to_string(n);
    if (static_cast<int32_t>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// The whole number a value gives: 0 for an empty value, nothing when it is
// not a whole number from 0 to the 32-bit limit (a composed code).
std::optional<int32_t> wholeNumber(const std::string& valore) {
    std::string t = vb::Trim(valore);
    if (t.empty()) return 0;
    if (!vb::IsNumeric(Variant(t))) return std::nullopt;
    double d = vb::CDbl(Variant(t));
    if (d < 0 || d > std::numeric_limits<int32_t>::max() || d != std::floor(d)) return std::nullopt;
    return static_cast<int32_t>(d);
}

}  // namespace

std::string clsBtCA_PROGNUM::ProssimoNumero(const std::string& contatore, const std::string& campo,
                                            const std::string& valore, Variant& transazione, Variant& errori,
                                            const Variant& dimensione, const Variant&) {
    try {
        int32_t width = answerWidth(dimensione);
        auto n = wholeNumber(valore);
        if (!n) return valore;
        if (*n == 0) return zeroPadded(drawNumber(transazione, kCaProgNum, {contatore, campo}), width);
        if (sizeGiven(dimensione)) claimNumber(transazione, kCaProgNum, {contatore, campo}, *n);
        return valore;
    } catch (...) {
        reportFailure(errori, kCaSource);
        return valore;
    }
}

int32_t clsBtCO_PROGNUM::ProssimoNumero(const std::string& contatore, int32_t numero, Variant& transazione,
                                        Variant& errori, const Variant&) {
    try {
        return takeNumber(transazione, kCoProgNum, {contatore, {}}, numero);
    } catch (...) {
        reportFailure(errori, kCoSource);
        return numero;
    }
}

const ClassInfo& clsBtCA_PROGNUM::classInfo() {
    using T = clsBtCA_PROGNUM;
    // The answer is returned, and also written into an eighth argument when the caller passes one.
    auto next = [](T& o, CallArgs& a) {
        std::string r = o.ProssimoNumero(a[0].asString(), a[1].asString(), a[2].asString(), a[3], a[4], a[5], a[6]);
        if (a.given(7)) a[7].assign(Variant(r));
        return Variant(r);
    };
    static const ClassInfo info =
        Members<T>("clsBtCA_PROGNUM", "ORVBGProgr.clsBtCA_PROGNUM", clsid, IclsBtCA_PROGNUM::iid)
            .method("ProssimoNumero",
                    {param("a_strContatore", VarType::String), param("a_strCampo", VarType::String),
                     param("a_strValore", VarType::String), byRefParam("a_objTransazione"),
                     byRefParam("a_avntErrori"), optParam("a_vntDimensione"), optParam("a_vntOpzione"),
                     optByRefParam("a_strRisposta")},
                    VarType::String, next)
            .build();
    return info;
}

const ClassInfo& clsBtCO_PROGNUM::classInfo() {
    using T = clsBtCO_PROGNUM;
    static const ClassInfo info =
        Members<T>("clsBtCO_PROGNUM", "ORVBGProgr.clsBtCO_PROGNUM", clsid, IclsBtCO_PROGNUM::iid)
            .method("ProssimoNumero",
                    {param("a_strContatore", VarType::String), param("a_lngNumero", VarType::Long),
                     byRefParam("a_objTransazione"), byRefParam("a_avntErrori"), optParam("a_vntOpzione")},
                    VarType::Long,
                    [](T& o, CallArgs& a) {
                        return Variant(o.ProssimoNumero(a[0].asString(), a[1].asLong(), a[2], a[3], a[4]));
                    })
            .build();
    return info;
}

}  // namespace orv::numbering
