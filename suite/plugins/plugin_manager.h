// ORVPlugInManager.clsCorrelation: the plug-in manager of the correlations.
// A correlation registers its ProgID (RegistraClasse); the plug-ins listed for
// that class in SY_PLUGIN (by ProgID, in prg_plugin order) are created through
// the class registry at the first hook, read through that hook's transaction,
// and then receive every hook, late-bound, with the caller's by-reference
// arguments, so what a plug-in adds to the lists or does to the recordsets the
// caller sees. No class registered or no plug-in listed: the hooks do nothing.
// A plug-in that cannot be created, or that raises, raises to the caller.
// Each GetInstance of the object cache hands out a manager of its own, since
// it holds the class of the one correlation that registered with it.
#pragma once

#include <string>
#include <vector>

#include "suite/cache/object_cache.h"
#include "suite/interfaces/plugin_hooks.h"

namespace orv::plugins {

class clsCorrelation final : public DispatchObject<clsCorrelation, IclsPlugInManager, IUnsharedInstance> {
public:
    static const ClassInfo& classInfo();

    void RegistraClasse(const std::string& progId) override;
    std::string ClasseRegistrata() override { return classe_; }
    void Esegui(Hook hook, std::span<Variant> args) override;

private:
    void load(Variant& transazione);

    std::string classe_;
    bool loaded_ = false;
    std::vector<Ref<IUnknown>> plugins_;
};

}  // namespace orv::plugins
