// What the multi-company objects of the batch deliverables share: the
// companies of a code range (SY_AZIENDE, an empty end open, in code order)
// and the run for the selected companies, which goes through the client
// framework's run (at once, or prepared and queued for the job server) with
// the multi-company bit cleared; the selected companies travel in the controls
// bag as text, which a queued run keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"

namespace orv::batch {

struct Azienda {
    std::string codice, descrizione;
    // Its VAT group: the company filing the group's return, a member that follows its head, a hidden member.
    std::string dichiaranteIva, soggettoEsteso = "0";
    int32_t soggettoAggregato = 0;
};

// The companies from `da` to `a` (an empty end open); with `utente`, only those
// the user may work on (SY_UTEAZI).
std::vector<Azienda> aziendeIntervallo(Variant& transazione, const std::string& da, const std::string& a,
                                       const std::optional<std::string>& utente = std::nullopt);

// The company list LeggiAziende hands out, every row unticked; with
// `gruppiIva` also the VAT-group columns cod_dichiar_iva, flg_sogg_esti and
// flg_sogg_agg. In a session of one company the list is that company alone,
// whatever the range, and nothing when the session has none; in a
// multi-company session (or without a system information) the companies of
// the range in the controls bag ("cod_azienda_da", "cod_azienda_a"). Either
// way only companies the session's user may work on (SY_UTEAZI).
Variant listaAziende(Variant& transazione, const Variant& infoSystem, const Variant& controlli, bool gruppiIva);

// The company a session of one company works on (the system information's
// CodAzienda, empty when it has none); nothing in a multi-company session
// (TipoSessione 8), which works on the range it is given, or without a system
// information.
std::optional<std::string> aziendaDellaSessione(const Variant& infoSystem);

// A bag the job correlation `correlation` hands out: its parameters ("TornaParametri") or its controls ("TornaControlli").
Variant correlationBag(std::string_view correlation, std::string_view member, Variant& transazione, Variant& infoSystem);

// The parameters of TornaParametriMultiAzi and TornaControlliMultiAzi, and those of LeggiAziende.
std::vector<ParamInfo> bagMultiAziParams();
std::vector<ParamInfo> leggiAziendeParams();

// The 18 parameters of AvviaElaboraMultiAzi, and its body for the job frame `frame`.
std::vector<ParamInfo> avviaElaboraMultiAziParams();
Variant avviaElaboraMultiAzi(std::string_view frame, CallArgs& a);

}  // namespace orv::batch
