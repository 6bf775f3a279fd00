// The plug-in manager's interface, as correlations hold it: RegistraClasse
// and the before/after hooks of read, new, save and delete, each with the
// arguments of its table in plugin_manager.cpp (the typed members below pass
// the caller's variables by reference). Header only: it needs no library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace orv::plugins {

// Turns typed hook calls into the positional argument arrays that the plug-in manager runs. A
// caller uses the member named after the hook; it packs its arguments in that hook's slot order
// and passes them with the hook's number to Esegui, the single virtual entry for running hooks.
// Variant arguments travel as references, so what a plug-in writes to them reaches the caller's
// variables, while the bool and integer arguments travel as copies. Save and delete share one
// packing helper each, because their before and after forms take the same arguments.
inline constexpr const char* kManagerProgId = "ORVPlugInManager.clsCorrelation";

// The hooks, in the order of their table in plugin_manager.cpp.
enum class Hook : uint8_t {
    // The values follow from the position, 0 here to 7 for DopoCancella, so inserting or moving a
    // name renumbers the ones after it.
    PrimaDiLeggi,
    DopoLeggi,
    PrimaDiNuovo,
    DopoNuovo,
    PrimaDiSalva,
    DopoSalva,
    PrimaDiCancella,
    DopoCancella,
};

// The typed members are not virtual: they add nothing to the interface's virtual table, and an
// implementation supplies only the pure virtual calls. An error raised by Esegui passes through
// them to the caller, as none of them catches.
struct IclsPlugInManager : IDispatch {
    static constexpr Guid iid = guid("{A4E2C7D1-6B93-4F08-8D5A-2E71C9B03F46}");
    using Base = IDispatch;

    virtual void RegistraClasse(const std::string& progId) = 0;
    virtual std::string ClasseRegistrata() = 0;
    // Runs `hook` on each plug-in in order; `args` in the hook's parameter
    // order, by-reference slots (Variant::byRef) where the caller's variables travel.
    virtual void Esegui(Hook hook, std::span<Variant> args) = 0;

    // Eight slots and no recordset. The array lives on this call's stack, so the span given to
    // Esegui is valid only until it returns.
    void PrimaDiLeggi(Variant& tr, Variant& info, Variant& chiavi, Variant& errori, Variant& warning, bool bloccanti,
                      Variant& bag, bool attiva) {
        Variant a[] = {r(tr), r(info), r(chiavi), r(errori), r(warning), Variant(bloccanti), r(bag), Variant(attiva)};
        Esegui(Hook::PrimaDiLeggi, a);
    }
    // Nine slots: the recordset enters at index 3, which moves errori from 3 in PrimaDiLeggi to 4
    // here.
    void DopoLeggi(Variant& tr, Variant& info, Variant& chiavi, Variant& recordset, Variant& errori, Variant& warning,
                   bool bloccanti, Variant& bag, bool attiva) {
        Variant a[] = {r(tr),  r(info),        r(chiavi), r(recordset), r(errori), r(warning), Variant(bloccanti),
                       r(bag), Variant(attiva)};
        Esegui(Hook::DopoLeggi, a);
    }
    // Seven slots, with neither keys nor recordset.
    void PrimaDiNuovo(Variant& tr, Variant& info, Variant& errori, Variant& warning, bool bloccanti, Variant& bag,
                      bool attiva) {
        Variant a[] = {r(tr), r(info), r(errori), r(warning), Variant(bloccanti), r(bag), Variant(attiva)};
        Esegui(Hook::PrimaDiNuovo, a);
    }
    // The recordset enters at index 2, giving eight slots; attiva stays last, as in the read
    // hooks.
    void DopoNuovo(Variant& tr, Variant& info, Variant& recordset, Variant& errori, Variant& warning, bool bloccanti,
                   Variant& bag, bool attiva) {
        Variant a[] = {r(tr),  r(info),        r(recordset), r(errori), r(warning), Variant(bloccanti),
                       r(bag), Variant(attiva)};
        Esegui(Hook::DopoNuovo, a);
    }
    // Here attiva comes before azione, and not last as in the read and new hooks. A bool and an
    // integer convert to each other silently, so swapping the two would still compile.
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
    // Protected and not virtual, so a holder cannot delete the object through this interface; its
    // lifetime goes by reference counting.
    ~IclsPlugInManager() = default;

private:
    // Wraps the caller's variable without copying its value, so the variable must outlive the
    // Esegui call.
    static Variant r(Variant& v) { return Variant::byRef(v); }
    // Packs eleven slots for both save hooks; `h` alone tells before from after. Most parameters
    // are Variant references, so the compiler does not notice two exchanged slots.
    void salva(Hook h, Variant& tr, Variant& info, Variant& recordset, bool attiva, int32_t azione, Variant& errori,
               Variant& warning, Variant& gestVal, bool bloccanti, Variant& bag, Variant& listaEventi) {
        Variant a[] = {r(tr),      r(info),    r(recordset),       Variant(attiva), Variant(azione), r(errori),
                       r(warning), r(gestVal), Variant(bloccanti), r(bag),          r(listaEventi)};
        Esegui(h, a);
    }
    // Packs nine slots for both delete hooks. Without azione and gestVal, errori sits at index 4
    // rather than 5 as in salva, so the two layouts are not interchangeable.
    void cancella(Hook h, Variant& tr, Variant& info, Variant& recordset, bool attiva, Variant& errori,
                  Variant& warning, bool bloccanti, Variant& bag, Variant& listaEventi) {
        Variant a[] = {r(tr),  r(info),       r(recordset), Variant(attiva), r(errori), r(warning), Variant(bloccanti),
                       r(bag), r(listaEventi)};
        Esegui(h, a);
    }
};

}  // namespace orv::plugins
