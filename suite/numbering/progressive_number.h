// ORVBGProgr.clsBtCA_PROGNUM and ORVBGProgr.clsBtCO_PROGNUM: the next number
// of a named counter (CA_PROGNUM per counter and field, CO_PROGNUM per counter),
// drawn inside the caller's transaction. A request with no number (empty or 0)
// draws one; a number already given is kept and recorded as in use, so it is
// never drawn later; a whole code comes back unchanged. Failures never raise:
// they are appended to the caller's error list, and the answer is then the
// value given.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace orv::numbering {

// The width of the automatic subject codes: a drawn number is zero-padded to it.
inline constexpr int32_t kCodeWidth = 6;

struct IclsBtCA_PROGNUM : IDispatch {
    static constexpr Guid iid = guid("{6397CC41-8525-420C-8476-950147E8A961}");
    using Base = IDispatch;

    // The counter `contatore` of field `campo`: for an empty or zero `valore`
    // its next number zero-padded to `dimensione` characters (at most kCodeWidth,
    // kCodeWidth when Null or omitted; a number needing more digits keeps them
    // all); otherwise `valore` as given. A whole number asked with a size is the
    // number part of a code and is recorded as in use; a value asked without a
    // size is a whole code (it may begin with a numeric prefix) and leaves the
    // counter alone. `opzione` is not used.
    virtual std::string ProssimoNumero(const std::string& contatore, const std::string& campo,
                                       const std::string& valore, Variant& transazione, Variant& errori,
                                       const Variant& dimensione, const Variant& opzione) = 0;

protected:
    ~IclsBtCA_PROGNUM() = default;
};

struct IclsBtCO_PROGNUM : IDispatch {
    static constexpr Guid iid = guid("{208B7813-94D5-4872-8009-B208B83FF267}");
    using Base = IDispatch;

    // The counter `contatore`: its next number when `numero` is 0, else
    // `numero` itself (recorded as in use). `opzione` is not used.
    virtual int32_t ProssimoNumero(const std::string& contatore, int32_t numero, Variant& transazione,
                                   Variant& errori, const Variant& opzione) = 0;

protected:
    ~IclsBtCO_PROGNUM() = default;
};

class clsBtCA_PROGNUM final : public DispatchObject<clsBtCA_PROGNUM, IclsBtCA_PROGNUM> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{98EB5482-94B1-46E8-AB65-E583FFCC3246}");

    std::string ProssimoNumero(const std::string& contatore, const std::string& campo, const std::string& valore,
                               Variant& transazione, Variant& errori, const Variant& dimensione,
                               const Variant& opzione) override;
};

class clsBtCO_PROGNUM final : public DispatchObject<clsBtCO_PROGNUM, IclsBtCO_PROGNUM> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{3AF35242-677D-45A3-B5C9-EDDDA7D55C6D}");

    int32_t ProssimoNumero(const std::string& contatore, int32_t numero, Variant& transazione, Variant& errori,
                           const Variant& opzione) override;
};

}  // namespace orv::numbering
