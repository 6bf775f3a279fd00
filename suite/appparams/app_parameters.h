// ORVParametriAppMTS.clsParametriAppMTS, the application parameters as the
// company-utilities frame reads them: the numeric transaction setting a
// utilities run works with. Its meaning lies with the suite's database
// procedures; this installation gives every transaction the same value.
// The export setting of a print/processing run is 0 (no export); its two
// print settings are 1.
// ValoreParametroApplicativo answers the installation's application value,
// the 32-bit whole number of the setting ORV_PARAMETRO_APPLICATIVO (0 when
// unset), read at every call; a setting that is no such number raises 13.
// The session's application parameters offer it too (addValoreParametro).
#pragma once

#include "platform/com/dispatch.h"

namespace orv {

inline constexpr int32_t kParametroTransazioneUtilita = 1;
// The value of both print settings (ImpostazioneStampa1, ImpostazioneStampa2).
inline constexpr int32_t kImpostazioneStampa = 1;

// The application value of the setting; 13 when it is not a 32-bit whole number.
int32_t valoreParametroApplicativo();

template <class T>
void addValoreParametro(Members<T>& m) {
    m.method("ValoreParametroApplicativo",
             {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_lngPrimo", VarType::Long),
              param("a_lngSecondo", VarType::Long)},
             VarType::Long, [](T&, CallArgs&) { return Variant(valoreParametroApplicativo()); });
}

class clsParametriAppMTS final : public DispatchObject<clsParametriAppMTS, IDispatch> {
public:
    static const ClassInfo& classInfo();
};

}  // namespace orv
