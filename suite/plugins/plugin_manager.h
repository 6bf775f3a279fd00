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

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "suite/cache/object_cache.h"

namespace orv::plugins {

inline constexpr const char* kManagerProgId = "ORVPlugInManager.clsCorrelation";

// The hooks, in the order of their table in plugin_manager.cpp.
enum class Hook : uint8_t {
    PrimaDiLeggi,
    DopoLeggi,
    PrimaDiNuovo,
    DopoNuovo,
    PrimaDiSalva,
    DopoSalva,
    PrimaDiCancella,
    DopoCancella,
};

struct IclsPlugInManager : IDispatch {
    static constexpr Guid iid = guid("{A4E2C7D1-6B93-4F08-8D5A-2E71C9B03F46}");
    using Base = IDispatch;

    virtual void RegistraClasse(const std::string& progId) = 0;
    virtual std::string ClasseRegistrata() = 0;
    // Runs `hook` on each plug-in in order; `args` in the hook's parameter
    // order, by-reference slots (Variant::byRef) where the caller's variables travel.
    virtual void Esegui(Hook hook, std::span<Variant> args) = 0;

    void PrimaDiLeggi(Variant& tr, Variant& info, Variant& chiavi, Variant& errori, Variant& warning, bool bloccanti,
                      Variant& bag, bool attiva) {
        Variant a[] = {r(tr), r(info), r(chiavi), r(errori), r(warning), Variant(bloccanti), r(bag), Variant(attiva)};
        Esegui(Hook::PrimaDiLeggi, a);
    }
    void DopoLeggi(Variant& tr, Variant& info, Variant& chiavi, Variant& recordset, Variant& errori, Variant& warning,
                   bool bloccanti, Variant& bag, bool attiva) {
        Variant a[] = {r(tr),  r(info),        r(chiavi), r(recordset), r(errori), r(warning), Variant(bloccanti),
                       r(bag), Variant(attiva)};
        Esegui(Hook::DopoLeggi, a);
    }
    void PrimaDiNuovo(Variant& tr, Variant& info, Variant& errori, Variant& warning, bool bloccanti, Variant& bag,
                      bool attiva) {
        Variant a[] = {r(tr), r(info), r(errori), r(warning), Variant(bloccanti), r(bag), Variant(attiva)};
        Esegui(Hook::PrimaDiNuovo, a);
    }
    void DopoNuovo(Variant& tr, Variant& info, Variant& recordset, Variant& errori, Variant& warning, bool bloccanti,
                   Variant& bag, bool attiva) {
        Variant a[] = {r(tr),  r(info),        r(recordset), r(errori), r(warning), Variant(bloccanti),
                       r(bag), Variant(attiva)};
        Esegui(Hook::DopoNuovo, a);
    }
    void PrimaDiSalva(Variant& tr, Variant& info, Variant& recordset, bool attiva, int32_t azione, Variant& errori,
                      Variant& warning, Variant& gestVal, bool bloccanti, Variant& bag, Variant& listaEventi) {
        salva(Hook::PrimaDiSalva, tr, info, recordset, attiva, azione, errori, warning, gestVal, bloccanti, bag,
              listaEventi);
    }
    void DopoSalva(Variant& tr, Variant& info, Variant& recordset, bool attiva, int32_t azione, Variant& errori,
                   Variant& warning, Variant& gestVal, bool bloccanti, Variant& bag, Variant& listaEventi) {
        salva(Hook::DopoSalva, tr, info, recordset, attiva, azione, errori, warning, gestVal, bloccanti, bag,
              listaEventi);
    }
    void PrimaDiCancella(Variant& tr, Variant& info, Variant& recordset, bool attiva, Variant& errori, Variant& warning,
                         bool bloccanti, Variant& bag, Variant& listaEventi) {
        cancella(Hook::PrimaDiCancella, tr, info, recordset, attiva, errori, warning, bloccanti, bag, listaEventi);
    }
    void DopoCancella(Variant& tr, Variant& info, Variant& recordset, bool attiva, Variant& errori, Variant& warning,
                      bool bloccanti, Variant& bag, Variant& listaEventi) {
        cancella(Hook::DopoCancella, tr, info, recordset, attiva, errori, warning, bloccanti, bag, listaEventi);
    }

protected:
    ~IclsPlugInManager() = default;

private:
    static Variant r(Variant& v) { return Variant::byRef(v); }
    void salva(Hook h, Variant& tr, Variant& info, Variant& recordset, bool attiva, int32_t azione, Variant& errori,
               Variant& warning, Variant& gestVal, bool bloccanti, Variant& bag, Variant& listaEventi) {
        Variant a[] = {r(tr),      r(info),    r(recordset),       Variant(attiva), Variant(azione), r(errori),
                       r(warning), r(gestVal), Variant(bloccanti), r(bag),          r(listaEventi)};
        Esegui(h, a);
    }
    void cancella(Hook h, Variant& tr, Variant& info, Variant& recordset, bool attiva, Variant& errori,
                  Variant& warning, bool bloccanti, Variant& bag, Variant& listaEventi) {
        Variant a[] = {r(tr),  r(info),       r(recordset), Variant(attiva), r(errori), r(warning), Variant(bloccanti),
                       r(bag), r(listaEventi)};
        Esegui(h, a);
    }
};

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
