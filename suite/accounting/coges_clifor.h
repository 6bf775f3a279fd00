// clsCoGesCliFor: the accounting module's customer/supplier class, created by
// its class identifier. The module's own work lies outside this system: the
// stand-in records every call as one SY_TRACE line on the caller's
// transaction ("clsCoGesCliFor.AllineaDopoSalva C 000001 3", a group named
// by its kind and code the same way) and refuses, as an entry of the error
// array, a call whose CO_CLIFOR or CO_GRUCLIFOR recordset shows no row.
#pragma once

#include "platform/com/dispatch.h"

namespace orv::accounting {

struct IclsCoGesCliFor : IDispatch {
    static constexpr Guid iid = guid("{6F07C9C6-2B20-44AD-8405-59F364D4234E}");
    using Base = IDispatch;

    virtual void AllineaDopoSalva(Variant& transazione, Variant& info, Variant& clifor, Variant& errori,
                                  Variant& warning, int32_t tipo) = 0;
    virtual void AllineaPrimaCancella(Variant& transazione, Variant& info, Variant& clifor, Variant& errori,
                                      Variant& warning, int32_t tipo) = 0;

protected:
    ~IclsCoGesCliFor() = default;
};

class clsCoGesCliFor final : public DispatchObject<clsCoGesCliFor, IclsCoGesCliFor> {
public:
    static const ClassInfo& classInfo();
    static constexpr Guid clsid = guid("{85E7F423-EF5C-4A97-8594-240DC53E5C2E}");

    void AllineaDopoSalva(Variant& transazione, Variant& info, Variant& clifor, Variant& errori, Variant& warning,
                          int32_t tipo) override;
    void AllineaPrimaCancella(Variant& transazione, Variant& info, Variant& clifor, Variant& errori,
                              Variant& warning, int32_t tipo) override;

private:
    void record(const char* operation, Variant& transazione, Variant& clifor, Variant& errori, int32_t tipo);
};

}  // namespace orv::accounting
