// The currency and validation-state object (clsDatiValuta) that a save hands
// to every check and a form keeps for its amount fields. The utilities create
// one per transaction; it has no ProgID. It holds the reference date of its
// exchange data (DataRiferimento) and the decimals of one currency:
// CambiaImpostazioniDecimali raises VBACambiaImpostazioniDecimaliPre with the
// new currency code, the decimals of amounts, of second amounts and of prices
// and a cancel flag by reference; unless a sink sets the flag, it takes the
// four values and raises VBACambiaImpostazioniDecimaliPost with them.
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/events.h"
#include "platform/com/vb.h"

namespace orv::utilities {

class clsDatiValuta final : public DispatchObject<clsDatiValuta, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsDatiValuta;
        using VT = VarType;
        static const ClassInfo info =
            Members<T>("clsDatiValuta", "", guid("{C4A19E37-2B65-4F0D-8E3A-71D5B9C2E604}"), guid("{C4A19E37-2B65-4F0D-8E3A-71D5B9C2E605}"))
                .let("DataRiferimento", {param("v", VT::Date)},
                     [](T& o, CallArgs& a) {
                         o.DataRiferimento = vb::CDate(a[0]);
                         return Variant();
                     })
                .get("DataRiferimento", {}, VT::Date, [](T& o, CallArgs&) { return Variant(o.DataRiferimento); })
                .get("CodValuta", {}, VT::String, [](T& o, CallArgs&) { return Variant(o.codValuta); })
                .get("NumDecImpAmm", {}, VT::Integer, [](T& o, CallArgs&) { return Variant(o.decimali[0]); })
                .get("NumDecImpCom", {}, VT::Integer, [](T& o, CallArgs&) { return Variant(o.decimali[1]); })
                .get("NumDecPrezzo", {}, VT::Integer, [](T& o, CallArgs&) { return Variant(o.decimali[2]); })
                .method("CambiaImpostazioniDecimali",
                        {param("a_strCodValuta", VT::String), param("a_intNumDecImpAmm", VT::Integer),
                         param("a_intNumDecImpCom", VT::Integer), param("a_intNumDecPrezzo", VT::Integer)},
                        VT::Boolean,
                        [](T& o, CallArgs& a) {
                            return Variant(o.CambiaImpostazioniDecimali(vb::CStr(a[0]), vb::CInt(a[1]), vb::CInt(a[2]), vb::CInt(a[3])));
                        })
                .build();
        return info;
    }

    // Raises the Pre/Post pair around the change; false when the Pre event cancelled it.
    bool CambiaImpostazioniDecimali(const std::string& codice, int16_t amm, int16_t com, int16_t prezzo) {
        Ref<clsDatiValuta> keep(this);
        Variant cancel(false);
        std::vector<Variant> pre{Variant(codice), Variant(amm), Variant(com), Variant(prezzo), Variant::byRef(cancel)};
        events_.raise("VBACambiaImpostazioniDecimaliPre", pre);
        if (vb::CBool(cancel)) return false;
        codValuta = codice;
        decimali[0] = amm;
        decimali[1] = com;
        decimali[2] = prezzo;
        std::vector<Variant> post{Variant(codice), Variant(amm), Variant(com), Variant(prezzo)};
        events_.raise("VBACambiaImpostazioniDecimaliPost", post);
        return true;
    }

    EventSource& events() noexcept { return events_; }

    Date DataRiferimento;
    std::string codValuta;
    int16_t decimali[3] = {0, 0, 0};

private:
    EventSource events_;
};

}  // namespace orv::utilities
