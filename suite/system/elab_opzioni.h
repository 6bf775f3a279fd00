// ORVSystem.clsElabOpzioni: the run options of one processing, as far as the
// document archive uses them: the menu sub-item code (CodiceSubvoce, also
// named SubVoce) and the generic-archive object, created with the options and
// kept for their life.
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "suite/system/generic_archive.h"

namespace orv {

struct IclsElabOpzioni : IDispatch {
    static constexpr Guid iid = guid("{9B2E6C41-7A03-4D58-B1F2-3C8E5D7A9F20}");
    using Base = IDispatch;

    virtual std::string CodiceSubvoce() = 0;
    virtual void CodiceSubvoce(const std::string& v) = 0;
    virtual Ref<clsGenericArchive> ArchivioGenerico() = 0;

protected:
    ~IclsElabOpzioni() = default;
};

class clsElabOpzioni final : public DispatchObject<clsElabOpzioni, IclsElabOpzioni> {
public:
    static const ClassInfo& classInfo();

    std::string CodiceSubvoce() override { return subvoce_; }
    void CodiceSubvoce(const std::string& v) override { subvoce_ = v; }
    Ref<clsGenericArchive> ArchivioGenerico() override { return archivio_; }

private:
    std::string subvoce_;
    Ref<clsGenericArchive> archivio_ = make<clsGenericArchive>();
};

}  // namespace orv
