#include "suite/appparams/app_parameters.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace orv {

int32_t valoreParametroApplicativo() {
    const char* v = std::getenv("ORV_PARAMETRO_APPLICATIVO");
    if (!v || !*v) return 0;
    const std::string_view s(v);
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size())
        throw ComError(vberr::TypeMismatch, "ORV_PARAMETRO_APPLICATIVO is not a 32-bit whole number: " + std::string(s),
                       "ORVParametriAppMTS.clsParametriAppMTS");
    return n;
}

const ClassInfo& clsParametriAppMTS::classInfo() {
    using T = clsParametriAppMTS;
    static const ClassInfo info = [] {
        Members<T> m("clsParametriAppMTS", "ORVParametriAppMTS.clsParametriAppMTS",
                     guid("{C51E8A27-6B3F-4D09-8E74-0A9F2D6B1C31}"), guid("{C51E8A27-6B3F-4D09-8E74-0A9F2D6B1C32}"));
        m.method("ParametroTransazione", {byRefParam("a_objTransazione")}, VarType::Long,
                 [](T&, CallArgs&) { return Variant(kParametroTransazioneUtilita); });
        // Whether a print/processing run exports its report: no export in this installation.
        m.method("ImpostazioneEsporta",
                 {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_lngPrimo", VarType::Long),
                  param("a_lngSecondo", VarType::Long)},
                 VarType::Long, [](T&, CallArgs&) { return Variant(int32_t{0}); });
        // The two print settings a run in the window takes before it prints: this
        // installation knows one value for each, 1; nothing here reads them back.
        for (const char* name : {"ImpostazioneStampa1", "ImpostazioneStampa2"})
            m.method(name, {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem")}, VarType::Long,
                     [](T&, CallArgs&) { return Variant(kImpostazioneStampa); });
        addValoreParametro(m);
        return m.build();
    }();
    return info;
}

}  // namespace orv
