// The contracts between a background-job frame, its job correlation and its
// end step, as the frame calls them typed (late-bound callers reach the public
// members of the same names, whose argument lists job_members.h declares).
// One job's arguments travel as JobArgs: references to the caller's variables,
// so whatever a callee stores into a by-reference argument reaches the caller;
// an argument passed by value is a copy the caller makes for the call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace orv::batch {

// The batch action word: the bits the frame tests, in the order of first test.
namespace azione {
inline constexpr int32_t DaServer = 0x100;
inline constexpr int32_t Valida = 0x2;
inline constexpr int32_t Accoda = 0x1;
inline constexpr int32_t MultiAzienda = 0x80;
inline constexpr int32_t ModificaWhere = 0x4;
inline constexpr int32_t ModificaFormule = 0x8;
inline constexpr int32_t Elabora = 0x10;
inline constexpr int32_t Stampa = 0x20;
inline constexpr int32_t FineElabora = 0x40;
}  // namespace azione
// The execution-mode bit of a run on the mirror server.
inline constexpr int32_t kEsMirror = 8;

struct JobArgs {
    Variant& controlli;    // a_colControlliUser
    Variant& formule;      // a_colFormule
    Variant& parametri;    // a_colParametri
    Variant& transazione;  // a_objTransazione
    Variant& errori;       // a_vntErrori
    Variant& warning;      // a_vntWarning
    Variant& where;        // a_strWhere
    Variant& gestVal;      // a_clsGestVal
    Variant& infoSystem;   // a_objInfoSystem
    Variant& opzioni;      // a_objElabOpzioni
    Variant& elabSystem;   // a_objElabSystem
    Variant& sql;          // a_strSQL
    Variant& objectParam;  // a_objObjectParam
    Variant& pianifica;    // a_objElabPianifica
    bool transazioneAttiva = false;
    bool warningBloccanti = false;
};

struct ICorrelationElabBaseBKG : IDispatch {
    static constexpr Guid iid = guid("{5E0B7A31-9C4D-4F62-8A15-D3B2C70E94A6}");
    using Base = IDispatch;

    virtual bool ValidaElaborazione(JobArgs& a) = 0;
    virtual bool Elabora(JobArgs& a) = 0;
    virtual void ModificaWhereParametri(JobArgs& a) = 0;
    virtual void ModificaFormuleParametri(JobArgs& a) = 0;
    virtual Variant RitornaInterfaccia(const std::string& nome, const Variant& opzioni, const Variant& elabSystem,
                                       const Variant& objectParam, const Variant& pianifica) = 0;
    virtual Variant TornaParametri(Variant& transazione, const Variant& infoSystem) = 0;
    virtual Variant ValidaParametriObbligatori(Variant& transazione, const Variant& infoSystem, Variant& objectParam,
                                               const Variant& opzioni, const Variant& elabSystem,
                                               const Variant& pianifica) = 0;
    virtual Variant TornaControlli(Variant& transazione, const Variant& infoSystem) = 0;
    virtual Variant ValidaControlliObbligatori(Variant& transazione, const Variant& infoSystem, Variant& objectParam,
                                               const Variant& opzioni, const Variant& elabSystem,
                                               const Variant& pianifica) = 0;

protected:
    ~ICorrelationElabBaseBKG() = default;
};

struct IElabBase_FineElaboraBKG : IDispatch {
    static constexpr Guid iid = guid("{DF8A26F5-0F3F-48D8-AA7C-746EAA3923D4}");
    using Base = IDispatch;

    virtual void FineElabora(JobArgs& a) = 0;

protected:
    ~IElabBase_FineElaboraBKG() = default;
};

struct IElabBase_ElaboraBKG : IDispatch {
    static constexpr Guid iid = guid("{4099B249-AA19-4650-9FCB-D7D8661E1AE8}");
    using Base = IDispatch;

    virtual bool AvviaElabora(JobArgs& a, Variant& azione) = 0;

protected:
    ~IElabBase_ElaboraBKG() = default;
};

}  // namespace orv::batch
