// ORVSystem.clsGenericArchive: the generic-archive part of a run-options
// object. It holds the two texts an archive entry is written from: the first
// (the master table's name) and the second (its row's key, "column=value"
// pairs joined by "; "), as the utilities' archive fill leaves them; and, as
// a form's archive object, its archive type ("GenericArchive"), its
// automatic-archiving setting and the document chosen to be filed, a bag that
// is empty while none has been chosen (Documento, PulisciDocumento).
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "suite/params/parameter_bag.h"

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

    static constexpr const char* kTipo = "GenericArchive";
    bool archiviazioneAutomatica = false;
    // The chosen document's bag: the same object for the archive's life.
    const Ref<clsParametriManager>& Documento() const noexcept { return documento_; }
    void PulisciDocumento() {
        for (const BagEntry& e : documento_->Voci()) documento_->Rimuovi(e.chiave);
    }

private:
    std::string primo_, secondo_;
    Ref<clsParametriManager> documento_ = make<clsParametriManager>();
};

}  // namespace orv
