// ORVSystem.clsGenericArchive: the generic-archive part of a run-options
// object. It holds the two texts an archive entry is written from: the first
// (the master table's name) and the second (its row's key, "column=value"
// pairs joined by "; "), as the utilities' archive fill leaves them.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace orv {

struct IclsGenericArchive : IDispatch {
    static constexpr Guid iid = guid("{9B2E6C41-7A03-4D58-B1F2-3C8E5D7A9F10}");
    using Base = IDispatch;

    virtual std::string PrimoTesto() = 0;
    virtual void PrimoTesto(const std::string& v) = 0;
    virtual std::string SecondoTesto() = 0;
    virtual void SecondoTesto(const std::string& v) = 0;

protected:
    ~IclsGenericArchive() = default;
};

class clsGenericArchive final : public DispatchObject<clsGenericArchive, IclsGenericArchive> {
public:
    static const ClassInfo& classInfo();

    std::string PrimoTesto() override { return primo_; }
    void PrimoTesto(const std::string& v) override { primo_ = v; }
    std::string SecondoTesto() override { return secondo_; }
    void SecondoTesto(const std::string& v) override { secondo_ = v; }

private:
    std::string primo_, secondo_;
};

}  // namespace orv
