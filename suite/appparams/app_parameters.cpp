#include "suite/appparams/app_parameters.h"

namespace orv {

const ClassInfo& clsParametriAppMTS::classInfo() {
    using T = clsParametriAppMTS;
    static const ClassInfo info =
        Members<T>("clsParametriAppMTS", "ORVParametriAppMTS.clsParametriAppMTS",
                   guid("{C51E8A27-6B3F-4D09-8E74-0A9F2D6B1C31}"), guid("{C51E8A27-6B3F-4D09-8E74-0A9F2D6B1C32}"))
            .method("ParametroTransazione", {byRefParam("a_objTransazione")}, VarType::Long,
                    [](T&, CallArgs&) { return Variant(kParametroTransazioneUtilita); })
            // Whether a print/processing run exports its report: no export in this installation.
            .method("ImpostazioneEsporta",
                    {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_lngPrimo", VarType::Long),
                     param("a_lngSecondo", VarType::Long)},
                    VarType::Long, [](T&, CallArgs&) { return Variant(int32_t{0}); })
            .build();
    return info;
}

}  // namespace orv
