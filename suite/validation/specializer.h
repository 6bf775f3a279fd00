// What a correlation validator hands the stateless (SDK) entry points: the
// specializer of one record (a before-save hook that lets every save go on, and
// the record's object-parameter bag) and the keyed collection of SDK defaults
// ("TABLE.column" keys, read late-bound through Keys and Item).
#pragma once

#include "platform/com/dictionary.h"
#include "platform/com/dispatch.h"

namespace orv::validation {

struct ISpecializer : IDispatch {
    static constexpr Guid iid = guid("{932DDC3C-02BC-452B-8C98-B021764A2543}");
    using Base = IDispatch;

    // Runs before a stateless save; raising would stop it.
    virtual void PrimaDiSalvaSdk() = 0;
    // The record's bag (an ORVObjectParam.clsParametriManager).
    virtual Variant ObjectParam() = 0;

protected:
    ~ISpecializer() = default;
};

class Specializer final : public DispatchObject<Specializer, ISpecializer> {
public:
    static const ClassInfo& classInfo();
    explicit Specializer(Variant bag) : bag_(std::move(bag)) {}

    void PrimaDiSalvaSdk() override {}
    Variant ObjectParam() override { return bag_; }

private:
    Variant bag_;
};

class SdkDefaults final : public DispatchObject<SdkDefaults, IDispatch> {
public:
    static const ClassInfo& classInfo();
    Dictionary values;
};

}  // namespace orv::validation
