// The positional argument arrays of the job calls, each slot set by name: the
// job frame's AvviaElabora (seventeen slots), the background utilities'
// RicaricaElaborazione and AvviaMultiAzienda (the frame's seventeen, then the
// recordset and the ok) and RegistraStato (twenty-four). A slot is set once,
// by reference to the caller's variable or with a value; `args` hands the
// array out only when every slot is set, so that no slot is left Empty or
// set in the wrong place by a miscount.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <stdexcept>

#include "platform/com/variant.h"

namespace orv {

enum class JobArg : size_t {
    Controlli, Formule, Parametri, Transazione, Azione, Errori, Warning, Where, GestVal, InfoSystem,
    Opzioni, ElabSystem, Sql, TransazioneAttiva, WarningBloccanti, ObjectParam, Pianifica,
    Recordset, Ok  // RicaricaElaborazione and AvviaMultiAzienda only
};

enum class StatusArg : size_t {
    Transazione, Azione, Errori, Warning, Opzioni, WarningBloccanti, Primo, Secondo,
    // the job: empty for every record but the run's and the print's
    Controlli, Formule, Parametri, Where, GestVal, InfoSystem, ElabSystem, Sql, TransazioneAttiva, ObjectParam,
    Pianifica,
    ConLavoro, Zero, FineElabora, TransazioneCaller, Ok
};

template <class Slot, size_t N>
class ArgumentArray {
public:
    // The slot refers to the caller's variable.
    ArgumentArray& ref(Slot s, Variant& v) { return set(s, Variant::byRef(v)); }
    // The slot holds `v` as given (a value, or a reference made by the caller).
    ArgumentArray& set(Slot s, Variant v) {
        const auto i = static_cast<size_t>(s);
        if (i >= N || set_.test(i)) throw std::logic_error("argument array: a slot out of place or set twice");
        a_[i] = std::move(v);
        set_.set(i);
        return *this;
    }
    std::array<Variant, N>& args() {
        if (!set_.all()) throw std::logic_error("argument array: a slot is not set");
        return a_;
    }

private:
    std::array<Variant, N> a_;
    std::bitset<N> set_;
};

using FrameArguments = ArgumentArray<JobArg, 17>;    // AvviaElabora
using ReloadArguments = ArgumentArray<JobArg, 19>;   // RicaricaElaborazione, AvviaMultiAzienda
using StatusArguments = ArgumentArray<StatusArg, 24>;  // RegistraStato

}  // namespace orv
