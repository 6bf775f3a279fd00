// The rules of the income-transfer form: the tax-year thresholds and the
// checks of the year fields, the declaration boxes and what follows them,
// the declaration option lists, and the accounting area and activity. Each
// rule reads the controls when it runs and writes values and enabled states;
// the checks answer whether the field's value is accepted and add the
// messages to show.
#pragma once

#include "forms/incometransfer/tf_state.h"

namespace orv::incometransfer {

// The twelve declaration boxes that the tax computation excludes, in form order.
extern const std::vector<std::string> dichiarazioni;

// The tax period as a whole number; 0 when empty or not a number.
int periodo(const Stato& s);

// Lowest tax period the ticked declarations allow: 2003, 2004 or 2014.
int AnnoMinimo(const Stato& s);

// Checks of the tax period, the processing year, the links year and the grouping.
bool ControllaPeriodo(Stato& s);
bool ControllaAnnoElaborazione(Stato& s);
bool ControllaAnnoCollegamenti(Stato& s);
bool ControllaRaggruppamento(Stato& s);

// After a change of the tax period: the presentation list, ENC boxes, simulations,
// area and activity, Irap captions, data-transferred and model-type lists.
void PeriodoModificato(Stato& s);

void AbilitaSimulazioneImposte(Stato& s);
void AbilitaSimulazioneIva(Stato& s);
void AbilitaSimulazioneUnicoSC(Stato& s);
void AbilitaSimulazioneUnicoENC(Stato& s);
void AbilitaSimulazioneUnicoPF(Stato& s);
void AbilitaSimulazioneUnicoSP(Stato& s);
void AbilitaSimulazioneStudi(Stato& s);
void ImpostaDescrizioniIrap(Stato& s);
// The CU box at start: disabled and unticked before 2014.
void AvvioCU(Stato& s);
// After a change of the CU box: the INPS option from 2015 with the CU ticked.
void CUModificato(Stato& s);

// The declaration boxes' after-change handlers, by key ("flg_iva", "flg_ritenute", ...);
// a key without a rule does nothing.
void DichiarazioneModificata(Stato& s, const std::string& chiave);
void AbilitaCalcoloImposte(Stato& s);
void AbilitaDichiarazioni(Stato& s);
bool SoloIvaSelezionata(const Stato& s);

// Option lists.
void CaricaModalitaRecupero(Stato& s);
void CaricaTipoModello770(Stato& s);
void ImpostaDatiTrasferiti(Stato& s);
void CaricaModalitaPresentazione(Stato& s);

// Accounting area and activity: decode of "cod_area" or "cod_attivita", and
// their shown, enabled and filled state by caller kind.
bool DecodificaAreaAttivita(Stato& s, const std::string& campo);
void ImpostaAreaAttivita(Stato& s);
// At load: the two code boxes hidden and disabled without their modules.
void AreaAttivitaPerModuli(Stato& s);

}  // namespace orv::incometransfer
